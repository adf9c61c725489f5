// Sockets over real loopback connections. Each test starts its own peer on
// 127.0.0.1: a tSocket listener on a system-chosen port and a plain BSD
// socket that the test drives byte by byte.
#include "lib_base/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/platform.h"
#include "lib_base/stringz.h"
#include "lib_base/threadid.h"
#include "test_hooks.h"
#include "thread_helpers.h"

namespace {

using Clock = std::chrono::steady_clock;

// A connected pair: `server` is the accepted tSocket, `peer` the raw client.
class SocketsTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    listener = std::make_unique<tSocket>("127.0.0.1", 0, 1);
    ASSERT_NE(listener->Handle(), -1);
    ASSERT_TRUE(listener->Bind());
    ASSERT_TRUE(listener->Listen(5));
    port = listener->GetPort();
    ASSERT_NE(port, 0);
    Connect();
  }
  void TearDown() override {
    if (peer != -1) close(peer);
  }

  // A new raw client and its accepted end.
  void Connect() {
    if (peer != -1) close(peer);
    peer = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    server.reset(listener->Accept());
    ASSERT_TRUE(server);
  }
  void PeerWrite(const std::string& bytes) {
    ASSERT_EQ(write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Closes the peer; with reset, abortively (the server sees a reset).
  void PeerClose(bool reset = false) {
    if (reset) {
      const linger abortive{1, 0};
      setsockopt(peer, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    close(peer);
    peer = -1;
  }
  // Everything the server can still read, until the peer's close.
  std::string Rest() {
    std::string rest;
    char c;
    while (server->Receive(&c, 1, 0, 5) == 1) rest += c;
    return rest;
  }
  // The mode the server socket reports in its echo lines.
  int ModeOf(tSocket& s) {
    testhooks::Clear();
    s.SocketEcho("probe");
    const std::string line = testhooks::Prints().at(0);
    const size_t at = line.find("Mode ");
    return atoi(line.c_str() + at + 5);
  }
  static bool Printed(const std::string& part) {
    for (const std::string& p : testhooks::Prints())
      if (p.find(part) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<tSocket> listener;
  std::unique_ptr<tSocket> server;
  unsigned short port = 0;
  int peer = -1;
};

TEST_F(SocketsTest, BindToPortZeroReportsTheChosenPort) {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  ASSERT_EQ(getsockname(listener->Handle(), reinterpret_cast<sockaddr*>(&local), &size), 0);
  EXPECT_EQ(port, ntohs(local.sin_port));

  tString ip;
  server->GetIPStr(ip);
  EXPECT_STREQ(ip.Str(), "127.0.0.1");
  EXPECT_EQ(server->GetType(), 1);

  // A client of the listener, untimed and timed.
  for (int seconds : {0, 5}) {
    tSocket client("127.0.0.1", port, 1);
    EXPECT_TRUE(client.Connect(seconds)) << seconds;
    EXPECT_EQ(client.GetPort(), port);
    std::unique_ptr<tSocket> accepted(listener->AcceptWT(5));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(fcntl(accepted->Handle(), F_GETFL) & O_NONBLOCK, 0);
  }

  const int descriptorSet = std::max<long>(
      [] {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        return static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 0x7fffffff));
      }(),
      16000);
  EXPECT_EQ(tSocket::getFDSize(), descriptorSet / 8 + 1);
}

TEST_F(SocketsTest, RefusedConnectionFails) {
  // A port that nothing listens on any more.
  unsigned short closedPort;
  {
    tSocket gone("127.0.0.1", 0, 1);
    ASSERT_TRUE(gone.Bind());
    closedPort = gone.GetPort();
  }
  for (int seconds : {0, 5}) {
    tSocket client("127.0.0.1", closedPort, 1);
    client.SetErrorVerbose(true);
    testhooks::Clear();
    EXPECT_FALSE(client.Connect(seconds)) << seconds;
    EXPECT_EQ(client.GetLastError(), ECONNREFUSED) << seconds;
    const std::string expected = std::string("[SetLastError] Error ") + std::to_string(ECONNREFUSED) + " (" +
                                 GetOSerrnoStr(ECONNREFUSED) + ") Hnd " + std::to_string(client.Handle()) +
                                 " on Connect()\n";
    ASSERT_EQ(testhooks::Prints().size(), 1u);
    EXPECT_NE(testhooks::Prints()[0].find(expected), std::string::npos) << testhooks::Prints()[0];
  }
}

TEST_F(SocketsTest, MissingAddressIsCaughtInsideTheCall) {
  struct Case {
    const char* name;
    bool (*call)(tSocket&);
    unsigned line;
  };
  const Case cases[] = {
      {"Connect()", [](tSocket& s) { return s.Connect(); }, 587},
      {"Connect(1)", [](tSocket& s) { return s.Connect(1); }, 644},
      {"Bind()", [](tSocket& s) { return s.Bind(); }, 725},
  };
  for (const Case& c : cases) {
    testhooks::Clear();
    tSocket unconnected;
    unconnected.SetErrorVerbose(true);
    EXPECT_FALSE(c.call(unconnected)) << c.name;
    EXPECT_EQ(unconnected.GetLastError(), 0) << c.name;
    EXPECT_TRUE(testhooks::Prints().empty()) << c.name;  // code 0 echoes nothing
    ASSERT_EQ(testhooks::Logs().size(), 1u) << c.name;
    EXPECT_NE(testhooks::Logs()[0].text.find("[THROW] Address length returned 0 from Socket API at file sockets.cpp line " +
                                            std::to_string(c.line)),
              std::string::npos)
        << c.name;
  }
}

TEST_F(SocketsTest, ReceiveTimesOutWithoutAnError) {
  char buffer[8];
  const auto start = Clock::now();
  EXPECT_EQ(server->Receive(buffer, sizeof buffer, 0, 1), 0);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(server->GetLastError(), 0);
  EXPECT_EQ(ModeOf(*server), srReceiveAgain);

  // The protocol form waits in microseconds too.
  EXPECT_EQ(server->ReceiveProt(buffer, sizeof buffer, 0, 0, 20000), 0);
  EXPECT_EQ(ModeOf(*server), srReceiveAgain);

  PeerWrite("hi");
  EXPECT_EQ(server->Receive(buffer, sizeof buffer, 0, 1), 2);
  EXPECT_EQ(ModeOf(*server), srReceived);
  unsigned count, bytes, largest;
  server->GetRecvStat(count, bytes, largest);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(bytes, 2u);
}

TEST_F(SocketsTest, ClosedPeerEndsReceive) {
  for (int seconds : {0, 2}) {
    Connect();
    PeerWrite("xy");
    PeerClose();
    char buffer[8];
    EXPECT_EQ(server->Receive(buffer, sizeof buffer, 0, seconds), 2);  // data sent before the close still arrives
    EXPECT_EQ(server->Receive(buffer, sizeof buffer, 0, seconds), 0) << seconds;
    EXPECT_EQ(server->GetLastError(), 0);
    EXPECT_EQ(ModeOf(*server), srReceived);
  }
}

TEST_F(SocketsTest, ReceiveLineEndsAtCarriageReturnLineFeed) {
  struct Case {
    std::string bytes;
    int length;
    int result;
    std::string line;
    std::string rest;
  };
  const Case cases[] = {
      {"AB\r\nC", 64, 4, "AB\r\n", "C"},
      {"A\rB\r\n", 64, 5, "A\rB\r\n", ""},
      {"A\r\r\nX", 64, 4, "A\r\r\n", "X"},   // the second CR is followed by the LF
      {"AB\nCD\r\nE", 64, 7, "AB\nCD\r\n", "E"},  // a lone LF does not end a line
      {"ABC\rD", 5, 4, "ABC\r", "D"},         // a CR in the last free place ends the read
      {"AB", 64, 2, "AB", ""},                // the peer closed mid-line
      {"AB", 1, 0, "", "AB"},                 // no room: nothing is read
  };
  for (const Case& c : cases) {
    Connect();
    PeerWrite(c.bytes);
    PeerClose();
    std::vector<char> buffer(static_cast<size_t>(c.length) + 1, '#');
    EXPECT_EQ(server->ReceiveLine(buffer.data(), c.length, 2), c.result) << c.bytes;
    EXPECT_EQ(std::string(buffer.data()), c.line) << c.bytes;
    if (c.length > 0) {
      EXPECT_EQ(buffer[static_cast<size_t>(c.length) - 1], '\0') << c.bytes;
    }
    EXPECT_EQ(Rest(), c.rest) << c.bytes;
  }
}

TEST_F(SocketsTest, ReceiveDataBlockFillsTheBuffer) {
  std::thread writer([&] {
    PeerWrite("abc");
    PeerWrite("defg");
  });
  char block[7];
  EXPECT_EQ(server->ReceiveDataBlock(block, sizeof block, 2), 7);
  EXPECT_EQ(std::string(block, 7), "abcdefg");
  writer.join();
}

TEST_F(SocketsTest, IsConnectedNoticesTheEndOfTheConnection) {
  server->SetVerbose(true);
  EXPECT_TRUE(server->IsConnected(false));
  EXPECT_EQ(fcntl(server->Handle(), F_GETFL) & O_NONBLOCK, 0);  // left blocking

  PeerWrite("pending");
  EXPECT_TRUE(server->IsConnected(false));  // unread data is no close

  Connect();
  server->SetVerbose(true);
  PeerClose();
  ASSERT_TRUE(server->WaitForReceive(5, 0));
  testhooks::Clear();
  EXPECT_FALSE(server->IsConnected(false));
  EXPECT_TRUE(Printed("[IsConnected] Conection was closed by client\n"));

  Connect();
  PeerClose(true);
  ASSERT_TRUE(server->WaitForReceive(5, 0));
  EXPECT_FALSE(server->IsConnected(false));
  EXPECT_EQ(server->GetLastError(), ECONNRESET);

  server->Reset();
  testhooks::Clear();
  server->SetVerbose(true);
  EXPECT_FALSE(server->IsConnected(false));
  EXPECT_TRUE(Printed("[IsConnected] INVALID SOCKET Handler\n"));
}

TEST_F(SocketsTest, SecondSenderWhileReceivingAsserts) {
  server->SetVerbose(true);
  std::atomic<unsigned> receiverId{0};
  int received = -1;
  std::thread receiver([&] {
    receiverId = vekThreadId();
    char c;
    received = server->Receive(&c, 1, 0, 0);  // waits without limit
  });
  // The receiver echoes its wait right before it blocks in recv.
  ASSERT_TRUE(Eventually([] { return Printed("bytes - Flags 0 TMO 0"); }));
  char data[] = "x";
  auto e = CatchAssert([&] { server->Send(data, 1, 0); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->file, "sockets.cpp");
  EXPECT_EQ(e->line, 1317u);
  EXPECT_EQ(std::string(e->message), "tSocket::Send at Thread " + std::to_string(vekThreadId()) +
                                         " already running at thread " + std::to_string(receiverId.load()) +
                                         " in mode 3");
  // The receiver goes on undisturbed.
  PeerWrite("y");
  receiver.join();
  EXPECT_EQ(received, 1);
}

TEST_F(SocketsTest, CrossThreadCloseIsLogged) {
  std::atomic<unsigned> receiverId{0};
  server->SetVerbose(true);
  std::thread receiver([&] {
    receiverId = vekThreadId();
    char c;
    server->Receive(&c, 1, 0, 0);
  });
  ASSERT_TRUE(Eventually([] { return Printed("bytes - Flags 0 TMO 0"); }));
  testhooks::Clear();
  const int fd = dup(server->Handle());  // keeps the connection open for the receiver
  EXPECT_TRUE(server->Close());
  PeerWrite("z");
  receiver.join();
  close(fd);
  const std::string me = std::to_string(vekThreadId());
  EXPECT_NE(testhooks::AllLogText().find("\n[WARN ][SERVER] [Thread " + me + "] [SOCKETS] tSocket::Close at Thread " + me +
                                         " while running at thread " + std::to_string(receiverId.load()) + " in mode 3\n"),
            std::string::npos)
      << testhooks::AllLogText();
}

TEST_F(SocketsTest, SendToAClosedPeerRaisesNoSignal) {
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  struct sigaction previous {};
  sigaction(SIGPIPE, &deflt, &previous);  // a SIGPIPE would end this test binary

  PeerClose(true);
  ASSERT_TRUE(server->WaitForReceive(5, 0));
  char data[] = "after the reset";
  int errors[2];
  for (int& error : errors) {
    EXPECT_EQ(server->Send(data, sizeof data, 0), -1);
    error = server->GetLastError();
  }
  EXPECT_EQ(errors[0], ECONNRESET);  // the reset itself
  EXPECT_EQ(errors[1], EPIPE);       // then the broken pipe, without the signal
  EXPECT_EQ(ModeOf(*server), srSent);
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(SocketsTest, WaitsWorkPastDescriptor1024) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur <= 1600) GTEST_SKIP() << "open-file limit " << limit.rlim_cur;
  const int high = 1500;
  ASSERT_EQ(dup2(server->Handle(), high), high);
  close(server->Handle());
  server->SetHandle(high);

  EXPECT_FALSE(server->WaitForReceive(0, 1000));
  EXPECT_TRUE(server->WaitForSend(1, 0));
  PeerWrite("far");
  EXPECT_TRUE(server->WaitForReceive(5, 0));
  EXPECT_TRUE(server->IsConnected(false));
  char buffer[8];
  EXPECT_EQ(server->Receive(buffer, sizeof buffer, 0, 5), 3);
  EXPECT_EQ(server->Send(buffer, 3, 0), 3);
  char back[3];
  ASSERT_EQ(read(peer, back, 3), 3);
  EXPECT_EQ(std::string(back, 3), "far");
}

TEST_F(SocketsTest, DumpBufferLayout) {
  DumpBuffer(nullptr, 0);
  EXPECT_EQ(testhooks::Prints(), std::vector<std::string>{"\n"});

  testhooks::Clear();
  unsigned char bytes[17];
  const char* text = "Hello, sockets!\t";
  memcpy(bytes, text, 16);
  bytes[16] = 0xE9;
  DumpBuffer(bytes, 17);
  const std::vector<std::string> expected = {
      "48 65 6C 6C 6F 2C 20 73 6F 63 6B 65 74 73 21 09 [Hello, sockets!_]\n",
      "E9" + std::string(46, ' ') + "[\xE9]\n",
      "\n",
  };
  EXPECT_EQ(testhooks::Prints(), expected);

  // Dump verbose logs and dumps every transfer.
  testhooks::Clear();
  server->SetDumpVerbose(true);
  char hi[] = "hi";
  EXPECT_EQ(server->Send(hi, 2, 0), 2);
  const std::string me = std::to_string(vekThreadId());
  EXPECT_EQ(testhooks::AllLogText(), "\n[INFO ][SERVER] [Thread " + me + "] Protocol data sent.\n");
  EXPECT_EQ(testhooks::Prints(), (std::vector<std::string>{"68 69" + std::string(43, ' ') + "[hi]\n", "\n"}));
}

TEST_F(SocketsTest, EchoLineFormat) {
  server->SetVerbose(true);
  testhooks::Clear();
  EXPECT_TRUE(server->ShutDown(SHUT_WR));
  ASSERT_EQ(testhooks::Prints().size(), 1u);
  const std::regex echo("\\[\\d{6} \\d\\d:\\d\\d:\\d\\d\\.\\d+\\]\\[Thread " + std::to_string(vekThreadId()) +
                        "\\]\\[SOCKET\\] Mode 0 \\[ShutDown\\] Hnd " + std::to_string(server->Handle()) + "\n");
  EXPECT_TRUE(std::regex_match(testhooks::Prints()[0], echo)) << testhooks::Prints()[0];
}

TEST_F(SocketsTest, DestroyingAListenerReleasesItsAcceptingThread) {
  listener->SetVerbose(true);
  tSocket* accepted = reinterpret_cast<tSocket*>(1);
  std::thread acceptor([&] { accepted = listener->AcceptWT(30); });
  ASSERT_TRUE(Eventually([] { return Printed("[AcceptWT] Hnd"); }));
  const auto start = Clock::now();
  listener.reset();  // resets the descriptor, then waits for the acceptor
  acceptor.join();
  EXPECT_EQ(accepted, nullptr);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

TEST_F(SocketsTest, DataWaitingOnAConnection) {
  tSockConn conn("127.0.0.1", port, 1);
  ASSERT_TRUE(conn.Connect());
  std::unique_ptr<tSocket> far(listener->Accept());
  ASSERT_TRUE(far);
  EXPECT_FALSE(conn.IsDataWaiting());
  char data[] = "ping";
  EXPECT_EQ(far->Send(data, 4, 0), 4);
  ASSERT_TRUE(conn.WaitForReceive(5, 0));
  EXPECT_TRUE(conn.IsDataWaiting());
}

TEST_F(SocketsTest, Datagrams) {
  tSocket receiver("127.0.0.1", 0, 2);
  ASSERT_TRUE(receiver.Bind());
  EXPECT_TRUE(receiver.Listen(1));  // nothing to do for datagrams
  EXPECT_EQ(receiver.Accept(), nullptr);
  tSocket sender("127.0.0.1", 0, 2);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(receiver.GetPort());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  char data[] = "datagram";
  EXPECT_EQ(sender.SendTo(&to, data, 8), 8);
  sockaddr_in from{};
  char buffer[16];
  EXPECT_EQ(receiver.ReceiveFrom(&from, buffer, sizeof buffer), 8);
  EXPECT_EQ(std::string(buffer, 8), "datagram");
  EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
}

TEST_F(SocketsTest, Addresses) {
  // The any-address of the numeric constructor, and a host-order number.
  tSocket any(0u, 0, 1);
  ASSERT_TRUE(any.Bind());
  tString text;
  any.GetIPStr(text);
  EXPECT_STREQ(text.Str(), "0.0.0.0");
  tSocket loop(0x7F000001u, port, 1);
  loop.GetIPStr(text);
  EXPECT_STREQ(text.Str(), "127.0.0.1");

  // An address with its port in the text.
  tSocket client("127.0.0.1", 1, 1);
  client.SetIpAddress("10.0.0.1:8080", 0);
  client.GetIPStr(text);
  EXPECT_STREQ(text.Str(), "10.0.0.1");
  EXPECT_EQ(client.GetPort(), 8080);
  client.SetIpAddress("10.0.0.2", 21);
  EXPECT_EQ(client.GetPort(), 21);
  testhooks::Clear();
  client.SetIpAddress("not-numeric", 22);
  client.GetIPStr(text);
  EXPECT_STREQ(text.Str(), "10.0.0.2");
  ASSERT_EQ(testhooks::Logs().size(), 1u);
  EXPECT_EQ(testhooks::Logs()[0].text.rfind("\n[ERROR][SERVER] SetIpAddress getaddrinfo ERROR: ", 0), 0u);

  // An IPv4 client of a dual-stack listener reads as plain dotted text.
  tSocket dual("::", 0, 1);
  if (dual.Handle() == -1 || !dual.Bind() || !dual.Listen(1)) GTEST_SKIP() << "no IPv6 here";
  const int raw = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(dual.GetPort());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(raw, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  std::unique_ptr<tSocket> accepted(dual.Accept());
  ASSERT_TRUE(accepted);
  accepted->GetIPStr(text);
  EXPECT_STREQ(text.Str(), "127.0.0.1");
  close(raw);
}

// A command the server runs must not keep a listener or a connection alive.
TEST_F(SocketsTest, SocketsAreCloseOnExec) {
  for (tSocket* s : {listener.get(), server.get()}) {
    const int flags = fcntl(s->Handle(), F_GETFD);
    ASSERT_NE(flags, -1);
    EXPECT_TRUE(flags & FD_CLOEXEC) << s->Handle();
  }
}

}  // namespace
