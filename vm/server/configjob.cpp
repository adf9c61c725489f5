#include "vm/server/configjob.h"

#include "lib_base/platform.h"
#include "lib_base/sortedfind.h"

tCriticalSection tConfigJob::crSec;

infoJob::infoJob(const char* name) : cJobName(name), cJobAlias(name) {}

void infoJob::setFinishing() {
  --nStarted;
  ++nFinishing;
}

tConfigJob::~tConfigJob() {
  tCSLocker hold(crSec);
  for (int i = 0; i < jobs.Count(); ++i) delete jobs[i];
  jobs.Destroy();
}

infoJob* tConfigJob::GetJob(const char* name, bool create) {
  tCSLocker hold(crSec);
  const char* key = name ? name : "";
  int at = 0;
  auto order = [&](int i) { return _stricmp(jobs[i]->cJobName.Str(), key); };
  if (SortedFind(jobs.Count(), order, at)) return jobs[at];
  if (!create) return nullptr;
  auto* job = new infoJob(key);
  if (at == jobs.Count())
    jobs.Add(job);
  else
    jobs.Insert(job, at);
  return job;
}

void tConfigJob::setFinishing(const char* name) {
  tCSLocker hold(crSec);
  if (infoJob* job = GetJob(name, false)) job->setFinishing();
}

int tConfigJob::Count() {
  tCSLocker hold(crSec);
  return jobs.Count();
}

infoJob* tConfigJob::At(int index) {
  tCSLocker hold(crSec);
  return jobs[index];
}
