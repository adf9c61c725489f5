// The terminal family in running programs, compiled and saved and read
// back: the environment's terminal connection is one end of a socket pair,
// the test the peer at the other.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "lib_base/sockets.h"
#include "test_hooks.h"
#include "tests/support/engine_host.h"
#include "vm/env/publicenv.h"
#include "vm/server/builtinreg.h"

namespace {

// The session's terminal: the connection an application holds and the
// peer's end.
struct Terminal {
  Terminal() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) ADD_FAILURE() << "socketpair";
    conn.SetHandle(ends[0]);
    peer = ends[1];
  }
  ~Terminal() {
    if (peer != -1) close(peer);
  }
  void Send(const std::string& bytes) const {
    if (bytes.empty()) return;
    EXPECT_EQ(write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What reached the peer so far.
  std::string Received() const {
    std::string out;
    char block[256];
    ssize_t n;
    while ((n = recv(peer, block, sizeof block, MSG_DONTWAIT)) > 0) out.append(block, static_cast<size_t>(n));
    return out;
  }
  void ClosePeer() {
    close(peer);
    peer = -1;
  }

  tSockConn conn;
  int peer = -1;
};

Terminal* terminal = nullptr;
// The seconds an application's last activity lies back, and its timeout
// (0: none).
int idleFor = 0, timeout = 0;
tPublicEnv* lastPrepared = nullptr;

double Now() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + now.tv_usec / 1e6;
}

void Prepare(tPublicEnv* app) {
  tPublicProperties& properties = app->getPublicProperties();
  properties.setVTConn(terminal ? &terminal->conn : nullptr);
  properties.inactiveTimeout = timeout;
  properties.lastActivity = Now() - idleFor;
  lastPrepared = app;
}

class TerminalHostTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    EngineHost::prepareApp = Prepare;
    idleFor = timeout = 0;
  }
  void TearDown() override {
    EngineHost::prepareApp = nullptr;
    terminal = nullptr;
  }
  std::string Run(const std::string& body, bool reloaded) {
    EngineHost host(reloaded);
    return host.Run(SourceLines("FUNCTION T()~" + body), "t.gdw", "T");
  }
  HostFamilies families{glbAddVTFunctions};
};

TEST_F(TerminalHostTest, BytesInAndOut) {
  const struct {
    const char* what;
    const char* peerSends;
    const char* body;
    const char* prints;
    const char* peerGets;
  } rows[] = {
      {"text out", "", "_VTOut('hello')~RETURN 1", "1", "hello"},
      {"one byte", "q", "RETURN _VTGetByte()", "q", ""},
      {"a part of what is pending, left pending", "abcdef",
       "LOCAL r := _VTReadBytes(2000, 1, 3)~RETURN r + _VTGetByte() + _VTGetByte() + _VTReadBytes(0, 1, 9)",
       "abcabcdef", ""},
      {"from a later start", "hello", "RETURN _VTReadBytes(0, 2, 3)", "ell", ""},
      {"fewer than asked", "hi", "RETURN _VTReadBytes(0, 2, 10)", "i", ""},
      {"nothing pending, a wait under a second", "", "RETURN _VTReadBytes(999, 1, 10)", "", ""},
      {"cleared", "xyz", "_VTClearBuffer()~RETURN _VTReadBytes(0, 1, 5)", "", ""},
      {"cleared after reading", "xyz", "LOCAL a := _VTReadBytes(0, 1, 1)~_VTClearBuffer()~RETURN a + _VTReadBytes(0, 1, 5)",
       "x", ""},
      {"a start below 1", "abc", "RETURN _VTReadBytes(0, 0, 2)", "error 56: invalid apos on tString::Copy()", ""},
      {"a negative count", "abc", "RETURN _VTReadBytes(0, 1, -1)", "error 56: invalid len on tString::Copy()", ""},
      {"a start past the end", "abc", "RETURN _VTReadBytes(0, 9, 2)", "", ""},
  };
  for (const auto& row : rows)
    for (bool reloaded : {false, true}) {
      Terminal session;
      terminal = &session;
      session.Send(row.peerSends);
      const std::string out = Run(row.body, reloaded);
      // An error is checked up to its text; the source position follows.
      const std::string prints(row.prints);
      EXPECT_EQ(prints.rfind("error", 0) == 0 ? out.substr(0, prints.size()) : out, prints)
          << row.what << (reloaded ? " (reloaded)" : "");
      EXPECT_EQ(session.Received(), row.peerGets) << row.what;
    }
}

TEST_F(TerminalHostTest, ABytePendingBeforeAReadOfASecondOrMoreIsTaken) {
  Terminal session;
  terminal = &session;
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    session.Send("z");
  });
  EngineHost host(false);
  EXPECT_EQ(host.Run(SourceLines("FUNCTION T()~RETURN _VTReadBytes(3000, 1, 1) + _VTGetByte()"), "t.gdw", "T"),
            "zz");
  later.join();
  // A successful read is activity.
  EXPECT_NEAR(lastPrepared->getPublicProperties().lastActivity, Now(), 5);
}

TEST_F(TerminalHostTest, EachMemberNeedsAConnection) {
  for (const char* call : {"_VTOut('x')", "_VTGetByte()", "_VTReadBytes(0, 1, 1)", "_VTClearBuffer()"}) {
    const std::string member = std::string("tV") + (call + 2);
    const std::string expected = "error 56: " + member.substr(0, member.find('(')) + " - No Connection!";
    for (bool reloaded : {false, true}) {
      const std::string out = Run(std::string("RETURN ") + call, reloaded);
      EXPECT_EQ(out.rfind(expected, 0), 0u) << out;
    }
  }
}

TEST_F(TerminalHostTest, IdlePastTheTimeoutEndsTheSessionBeforeAnyRead) {
  timeout = 60;
  idleFor = 61;
  for (const char* call : {"_VTOut('x')", "_VTGetByte()", "_VTReadBytes(0, 1, 1)", "_VTClearBuffer()"}) {
    for (bool reloaded : {false, true}) {
      testhooks::Clear();
      Terminal session;
      terminal = &session;
      session.Send("abc");
      EXPECT_EQ(Run(std::string("RETURN ") + call, reloaded), "connection error 16: Disconnection by inactivity")
          << call;
      EXPECT_NE(testhooks::AllLogText().find(
                    "] Connection finished by inactivity (INACTIVETIMEOUT active)\n"),
                std::string::npos)
          << call;
      EXPECT_EQ(session.conn.pendingInput.Len(), 0) << call;
      EXPECT_TRUE(session.conn.IsDataWaiting()) << call << ": nothing read";
      EXPECT_EQ(session.Received(), "") << call << ": nothing sent";
    }
  }
  // Within the timeout the call goes on.
  idleFor = 59;
  Terminal session;
  terminal = &session;
  session.Send("abc");
  EXPECT_EQ(Run("RETURN _VTGetByte()", false), "a");
}

TEST_F(TerminalHostTest, AClosedPeerEndsTheProgram) {
  // The writer's line has no blank before its text; the readers' have one.
  const struct {
    const char* call;
    const char* line;
  } rows[] = {
      {"_VTOut('x')", R"(\]\[Thread \d+\]tVTOut - Disconnected before Send/Receive\.\n)"},
      {"_VTGetByte()", R"(\]\[Thread \d+\] tVTGetByte - Disconnected before Send/Receive\.\n)"},
      {"_VTReadBytes(0, 1, 1)", R"(\]\[Thread \d+\] tVTReadBytes - Disconnected before Send/Receive\.\n)"},
  };
  for (const auto& row : rows)
    for (bool reloaded : {false, true}) {
      testhooks::Clear();
      Terminal session;
      terminal = &session;
      session.ClosePeer();
      EXPECT_EQ(Run(std::string("RETURN ") + row.call, reloaded), "quit") << row.call;
      const std::regex line(std::string(R"(\n\[WARN \]\[SERVER\] \[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)") + row.line);
      EXPECT_TRUE(std::regex_search(testhooks::AllLogText(), line)) << testhooks::AllLogText();
    }
  // Clearing raises nothing.
  Terminal session;
  terminal = &session;
  session.ClosePeer();
  EXPECT_EQ(Run("RETURN _VTClearBuffer()", false), "NIL");
}

TEST_F(TerminalHostTest, ABrokenLinkIsAnAssertion) {
  Terminal session;
  terminal = &session;
  // The peer goes with bytes it never read: the link is reset.
  const char unread[] = "unread";
  ASSERT_EQ(write(session.conn.Handle(), unread, sizeof unread), static_cast<ssize_t>(sizeof unread));
  session.ClosePeer();
  const std::string out = Run("RETURN _VTGetByte()", false);
  EXPECT_EQ(out.rfind("error 56: tVTGetByte - Telnet Connection Broken", 0), 0u) << out;
}

}  // namespace
