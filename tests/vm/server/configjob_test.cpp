#include "vm/server/configjob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(tConfigJob& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.At(i)->cJobName.Str());
  return names;
}

TEST(ConfigJobTest, FindsWithoutCaseAndCreatesOnlyWhenAsked) {
  tConfigJob list;
  infoJob* job = list.GetJob("JOB1", true);
  ASSERT_NE(job, nullptr);
  EXPECT_STREQ(job->cJobName.Str(), "JOB1");
  EXPECT_STREQ(job->cJobAlias.Str(), "JOB1");
  EXPECT_STREQ(job->cJobText1.Str(), "");
  EXPECT_EQ(job->nJobKind, 0);
  EXPECT_EQ(job->nWaitTime, 0);
  EXPECT_FALSE(job->lManual);
  EXPECT_EQ(list.GetJob("job1", false), job);
  EXPECT_EQ(list.GetJob("job1", true), job);
  EXPECT_EQ(list.GetJob("JOB2", false), nullptr);
  EXPECT_EQ(Names(list), std::vector<std::string>{"JOB1"});
}

TEST(ConfigJobTest, RecordsLieInNameOrder) {
  tConfigJob list;
  std::vector<infoJob*> made;
  for (const char* name : {"C", "A", "b", "D", "a0"}) made.push_back(list.GetJob(name, true));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "a0", "b", "C", "D"}));
  const char* names[] = {"c", "A", "B", "d", "A0"};
  for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(list.GetJob(names[i], false), made[i]) << names[i];
}

TEST(ConfigJobTest, SetFinishingMovesOneInstance) {
  tConfigJob list;
  infoJob* job = list.GetJob("Nightly", true);
  job->nInstances = 2;
  job->nStarted = 2;
  list.setFinishing("NIGHTLY");
  EXPECT_EQ(job->nStarted, 1);
  EXPECT_EQ(job->nFinishing, 1);
  EXPECT_EQ(job->nInstances, 2);
  list.setFinishing("unknown");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(job->nStarted, 1);
}

}  // namespace
