// The build report of the compiler driver: the report files byte for byte
// and the console lines through the capturing print hook.
#include <gtest/gtest.h>

#include <regex>

#include "norelc_fixture.h"

namespace {

using norelctest::DriverTest;
using norelctest::RecordingSession;
using Strings = std::vector<std::string>;

class NorelcReportTest : public DriverTest {
 protected:
  // Three sources in a list file; C.GDW fails.
  void ThreeSources() {
    for (const char* name : {"a.gdw", "b.gdw", "c.gdw"}) dir.Write(name, "x := 1\n");
    dir.Write("proj.lst", Path("a.gdw") + ";" + Path("b.gdw") + ";" + Path("c.gdw"));
    RecordingSession::script().outcomes["C.GDW"] = {false, "C.GDW(1)   boom"};
  }
  // The console report: the prints from its header on, durations as "#".
  static Strings ReportLines() {
    Strings lines;
    bool inside = false;
    for (const std::string& print : testhooks::Prints()) {
      inside = inside || print.find("Information Report ****") != std::string::npos;
      if (inside) lines.push_back(std::regex_replace(print, std::regex("[0-9]+\\.[0-9]{3} s"), "# s"));
    }
    return lines;
  }
};

TEST_F(NorelcReportTest, FilesAndConsoleOfACompile) {
  ThreeSources();
  EXPECT_EQ(Run({"-files={dir}/proj.lst", "-env=Linter", "-outreport={dir}/out/rep"}), 0);
  EXPECT_EQ(testsupport::ReadFile(Path("out/rep/compile_errors.log")), "C.GDW:C.GDW(1)   boom\n");
  EXPECT_EQ(testsupport::ReadFile(Path("out/rep/compile_success.log")), "A.GDW;B.GDW");
  EXPECT_EQ(ReportLines(),
            (Strings{
                "\n[CMDLINE] ******************************** Build Information Report "
                "********************************\n",
                "\n[CMDLINE] Environment .........: Linter\n",
                "\n[CMDLINE] RPO .................: linter.rpo\n",
                "\n[CMDLINE] Compilation Results .: Total sources(3) Success(2) Errors(1) \n",
                "\n[CMDLINE] Source List .........: A.GDW B.GDW C.GDW\n",
                "\n[CMDLINE] Success List ........: A.GDW B.GDW\n",
                "\n[CMDLINE] Error List ..........: C.GDW\n",
                "\n[CMDLINE] -------------- Execution Time -------------- \n",
                "\n[CMDLINE] Preprocessor ........: # s\n",
                "\n[CMDLINE] Compile .............: # s\n",
                "\n[CMDLINE] Total Application ...: # s\n\n",
                "\n[CMDLINE] See more details in the output files: compile_success.log compile_errors.log\n",
                "\n[CMDLINE] ***************************** End of Build Information Report "
                "*****************************\n"}));
}

TEST_F(NorelcReportTest, WithoutAReportFolderNothingIsWritten) {
  ThreeSources();
  EXPECT_EQ(Run({"-files={dir}/proj.lst", "-env=Linter"}), 0);
  EXPECT_FALSE(testsupport::Exists(Path("compile_errors.log")));
  EXPECT_EQ(Printed().find("See more details"), std::string::npos);
}

TEST_F(NorelcReportTest, ComparisonHeaders) {
  ThreeSources();
  EXPECT_EQ(Run({"-files={dir}/proj.lst", "-env=Linter", "-lcompare"}), 0);
  const Strings lines = ReportLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "\n[CMDLINE] ******************************** Compare Information Report "
            "********************************\n");
  EXPECT_EQ(lines[3], "\n[CMDLINE] Comparison Results .: Total sources(3) Success(2) Errors(1) \n");
  EXPECT_EQ(lines.back(),
            "\n[CMDLINE] ***************************** End of Build Information Report "
            "*****************************\n");
}

TEST_F(NorelcReportTest, RepositoryActionsShareOneFile) {
  EXPECT_EQ(Run({"-deleteprog", "-defragrpo", "-env=Linter", "-outreport={dir}/rep"}), 0);
  EXPECT_TRUE(testsupport::Exists(Path("rep/deleteprog_errors.logdefragrpo_errors.log")));
  EXPECT_FALSE(testsupport::Exists(Path("rep/compile_errors.log")));
  EXPECT_EQ(ReportLines(),
            (Strings{
                "\n[CMDLINE] ******************************** Build Information Report "
                "********************************\n",
                "\n[CMDLINE] Environment .........: Linter\n",
                "\n[CMDLINE] RPO .................: linter.rpo\n",
                "\n[CMDLINE] DeleteProg Results ..: Total sources(0) \n",
                "\n[CMDLINE] Source List .........: \n",
                "\n[CMDLINE] -------------- Execution Time -------------- \n",
                "\n[CMDLINE] DefragRpo ...........: # s\n",
                "\n[CMDLINE] DeleteProg ..........: # s\n",
                "\n[CMDLINE] Total Application ...: # s\n\n",
                "\n[CMDLINE] See more details in the output files: deleteprog_errors.log\n",
                "\n[CMDLINE] See more details in the output files: defragrpo_errors.log\n",
                "\n[CMDLINE] ***************************** End of Build Information Report "
                "*****************************\n"}));
}

TEST_F(NorelcReportTest, AReportFolderThatCannotBeMadeEndsTheReport) {
  ThreeSources();
  // A file stands where a folder of the path would be.
  EXPECT_EQ(Run({"-files={dir}/proj.lst", "-env=Linter", "-outreport={dir}/a.gdw/rep"}), 0);
  EXPECT_TRUE(ReportLines().empty());
  EXPECT_NE(testhooks::AllLogText().find("Error creating Output Report Directory"), std::string::npos);
}

}  // namespace
