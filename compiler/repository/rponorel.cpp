#include "compiler/repository/rponorel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/repository/apofile.h"
#include "compiler/repository/appmap.h"
#include "compiler/repository/managerrpo.h"
#include "compiler/repository/rootpath.h"
#include "lib_base/assertexp.h"
#include "lib_base/diskman.h"
#include "lib_base/vektr.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/staticenv.h"
#include "vm/values/varlist.h"
#include "vm/nodes/yaccintf.h"

using Map = Halvor::RPO::tAppMap;
using Set = Halvor::RPO::tManagerRpo;

namespace {

// The environment's repository set, made on first use; none when the
// environment has no section to make one from.
Set* SetOf(tPublicEnv* env) {
  if (!env) return nullptr;
  try {
    return dynamic_cast<Set*>(env->RepositorySet());
  } catch (tAssertException* e) {
    delete e;
    return nullptr;
  }
}

void SetText(tString& target, const tString& text) {
  // A constant target is replaced, never written into.
  if (target.IsConst()) target = tString("");
  target = text.Str();
}

tInstrVar* AppendEle(tInstrVar& array) { return array.get_tVarList()->newEle(); }

void MakeArray(tInstrVar& value) {
  value.setNil();
  value.ValueType('A');
}

// "NAME(line)   message".
tString FailureText(const char* file, int line, const tString& message) {
  tString text;
  text.sprintf("%s(%d)   %s", file, line, message.Str());
  return text;
}

// The file a compile message names: the parser's current one, else the program's.
tString MessageFile(tPublicEnv* aux, const tString& fallback) {
  tYaccClassAbs* parser = aux->getYaccClass();
  const char* current = parser ? parser->currentSourceName() : nullptr;
  return tString(current && *current ? current : fallback.Str());
}

// One stored entry of a repository, read by position.
struct ApoEntry {
  tString name;
  long double date = 0;
  eBuildType build = BUILD_NONE;
  eBinaryType binary = eBinNone;
  int aux = 0, check = 0, size = 0;
  bool Read(Map* map, int at) { return map->GetApoInfo(at, name, &date, &build, &binary, &aux, &check, &size); }
};

}  // namespace

// ---- The object -----------------------------------------------------------------------------

tRPONorel::tRPONorel(tPublicEnv* env) : tClassInstance(env ? &env->baseFrame : nullptr) {
  setPublicEnv(env);
  Init();
}

tRPONorel::~tRPONorel() {
  Close();
  UnlinkAllRefList();
}

void tRPONorel::Init() {
  errStr = "";
  errWrn = "";
  errLine = errCol = 0;
  MakeArray(includes);
  MakeArray(defines);
}

tPublicEnv* tRPONorel::Aux() { return getPublicEnv()->AuxPbEnv(); }

Map* tRPONorel::AuxMap() {
  tPublicEnv* aux = Aux();
  if (!aux->auxMapSlot) aux->auxMapSlot = new Map(aux->EnvServer(), "", eRpoDefault);
  return static_cast<Map*>(aux->auxMapSlot);
}

bool tRPONorel::Fail(const char* text) {
  errStr = vekTr(text);
  return false;
}

bool tRPONorel::Building() { return Aux()->getBuilding() != 0; }

bool tRPONorel::StoreChecks() {
  if (!AuxMap()->PelmApo()) return Fail("auxiliar RPO not found");
  if (!Building()) return Fail("Missing StartBuild ");
  return true;
}

void tRPONorel::DropFile() {
  Map* map = AuxMap();
  map->openMode = 0;
  if (map->apoFile) {
    map->apoFile->Close();
    delete map->apoFile;
    map->apoFile = nullptr;
  }
}

void tRPONorel::EmptyPrograms() {
  tPublicEnv* aux = Aux();
  // The list does not own its programs; those this class left there are freed.
  aux->DeleteLoadedPrograms();
  aux->getProgramList().Destroy();
}

bool tRPONorel::Open(tString& name) {
  tPublicEnv* env = getPublicEnv();
  Set* own = SetOf(env);
  if (!name.Len() && own) {
    tString envName(env->EnvServer());
    own->GetRpoName(name, envName, nullptr);
  }
  SetText(rpoName, name);
  tPublicEnv* aux = Aux();
  Map* map = AuxMap();
  map->rpoFileName = name.Str();
  if (own) own->AuxAppMap(map);
  if (Set* auxSet = SetOf(aux)) auxSet->AuxAppMap(map);
  tApoFile* file = map->PelmApo();
  if (!file) return Fail("auxiliar RPO not found");
  try {
    if (file->handle != -1) return true;
    tString err;
    if (!map->OpenApo(0, 0, err, 0, 0) || !map->ReadIndex(err, 0)) {
      errStr = err;
      return false;
    }
    map->load(aux, 1, 0);
    if (!standalone && own) {
      tInstrVar functions;
      map->GetFuncArray("*", functions);
      tVarList* list = functions.get_tVarList();
      for (int i = 0; list && i < list->Count(); ++i) {
        tString function = (*list)[i]->get_tString();
        function.Upper();
        if (own->FindFunctionSource(function.Str(), -1, nullptr)) {
          errStr = vekTr("function ") + function + vekTr(" already exist in main RPO");
          Close();
          return false;
        }
      }
    }
    errStr = "";
    return true;
  } catch (tAssertException* e) {
    delete e;
  } catch (...) {
  }
  errStr = vekTr("GENERAL ERROR opening rpoaux");
  Close();
  return false;
}

void tRPONorel::Close() {
  tPublicEnv* env = getPublicEnv();
  if (!env) return;
  if (!env->IsDeleting()) {
    if (env->auxiliaryEnv) DropFile();
    env->RemAuxPbEnv();
  }
  if (!env->IsDeleting())
    if (Set* own = SetOf(env)) own->AuxAppMap(nullptr);
  if (env->rpoManager)
    if (auto* own = dynamic_cast<Set*>(env->rpoManager)) own->AuxAppMap(nullptr);
}

bool tRPONorel::StartBuild(unsigned char full) {
  DropFile();
  Map* map = AuxMap();
  tPublicEnv* aux = Aux();
  if (!map->OpenApo(1, standalone ? 0 : 1, errStr, 0, 0)) return false;
  if (!map->PelmApo()) return Fail("auxiliar RPO not found");
  if (!map->ReadIndex(errStr, 0)) return false;
  map->load(aux, 1, 0);
  aux->setBuilding(1);
  return map->StartBuild(full);
}

bool tRPONorel::EndBuild() {
  Map* map = AuxMap();
  if (!map->PelmApo()) return Fail("auxiliar RPO not found");
  if (!Building()) return Fail("Missing StartBuild ");
  tPublicEnv* aux = Aux();
  tString err;
  if (!map->save(aux, err)) {
    // The streams that could not be written would be lost by ending the build.
    errStr = err;
    return false;
  }
  const bool ended = map->EndBuild();
  aux->setBuilding(0);
  return ended;
}

bool tRPONorel::RemProg(tString& name) {
  if (!StoreChecks()) return false;
  Map* map = AuxMap();
  if (!map->removePrg(name.Str(), errStr)) return false;
  map->DeleteApo(name.Str());
  map->removeBadPrg(name.Str());
  return true;
}

bool tRPONorel::GetRpoInfo(tInstrVar& out) {
  Map* map = AuxMap();
  if (!map->PelmApo()) return Fail("auxiliar RPO not found");
  MakeArray(out);
  const int count = map->GetApoCount();
  for (int i = 0; i < count; ++i) {
    ApoEntry entry;
    if (!entry.Read(map, i)) continue;
    tInstrVar* row = AppendEle(out);
    MakeArray(*row);
    *AppendEle(*row) = entry.name;
    *AppendEle(*row) = static_cast<double>(entry.build);
    *AppendEle(*row) = static_cast<double>(entry.binary);
    *AppendEle(*row) = entry.date;
    *AppendEle(*row) = static_cast<double>(entry.aux);
    *AppendEle(*row) = static_cast<double>(static_cast<unsigned>(entry.check));
    *AppendEle(*row) = static_cast<double>(entry.size);
  }
  return true;
}

bool tRPONorel::GetApoInfo(const char* name, eBuildType& build, eBinaryType& binary, long double& date,
                           int& auxValue, int& checkValue, int& plainSize) {
  Map* map = AuxMap();
  if (!map->PelmApo()) return Fail("auxiliar RPO not found");
  return map->GetApoInfo(name, &date, &build, &binary, &auxValue, &checkValue, &plainSize);
}

bool tRPONorel::GenFunctionCall(tInstrVar* out) {
  Map* map = AuxMap();
  if (!map->PelmApo()) return Fail("auxiliar RPO not found");
  if (!out) return true;
  MakeArray(*out);
  tPublicEnv* aux = Aux();
  const int count = map->GetApoCount();
  for (int i = 0; i < count; ++i) {
    ApoEntry entry;
    if (!entry.Read(map, i)) continue;
    if (entry.binary != eBinProgram || strstr(entry.name.Str(), "MAP")) continue;
    try {
      // Loading records the program's calls; the program itself is not kept.
      if (tProgram* loaded = aux->loadProgram(entry.name.Str(), false, 0, nullptr)) delete loaded;
    } catch (tAssertException* e) {
      delete e;
    }
  }
  Halvor::RPO::tPrgFunctCall& calls = map->getPrgFunctCall();
  const char* current = nullptr;
  tInstrVar* callees = nullptr;
  for (int i = 0; i < calls.Count(); ++i) {
    Halvor::RPO::tPrgFunctCallEle* element = calls[i];
    const char* source = element->source ? element->source : "";
    if (!current || strcmp(current, source) != 0) {
      tInstrVar* row = AppendEle(*out);
      MakeArray(*row);
      *AppendEle(*row) = tString(source);
      callees = AppendEle(*row);
      MakeArray(*callees);
      current = source;
    }
    // A callee repeated within its own row is listed once; the next row
    // starts afresh.
    tVarList* list = callees->get_tVarList();
    for (int k = 0; k < element->calls.Count(); ++k) {
      const char* callee = element->calls[k];
      bool seen = false;
      for (int j = 0; j < list->Count() && !seen; ++j) seen = strcmp((*list)[j]->get_tString().Str(), callee) == 0;
      if (!seen) *AppendEle(*callees) = tString(callee);
    }
  }
  return true;
}

double tRPONorel::GenCheckSum(tString& text) {
  const int n = text.Len();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.Str());
  double s = 0;
  for (int i = 0; i < n; ++i) {
    // Each product wraps as a 32-bit signed integer before it is added.
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(i) * static_cast<uint32_t>(bytes[i]));
    s += product;
  }
  const double m = std::floor(s - std::floor(s / 390539) * 390539);
  char digits[64];
  snprintf(digits, sizeof digits, "%6.0f%4d", m, n % 10000);
  for (char* p = digits; *p; ++p)
    if (*p == ' ') *p = '0';
  return atof(digits);
}

// ---- Main-repository checks -------------------------------------------------------------------

bool tRPONorel::HeldByMainSource(const tString& name) {
  Set* own = SetOf(getPublicEnv());
  if (!own) return false;
  for (eRpoType kind : {eRpoDefault, eRpoYelk, eRpoCustom}) {
    Map* map = own->MapByType(kind);
    if (map && map->FindSrc(name.Str())) {
      errStr = name + vekTr(" already exist in main RPO");
      errLine = errCol = 0;
      return true;
    }
  }
  return false;
}

bool tRPONorel::HeldByMainFunction(tProgram* program) {
  Set* own = SetOf(getPublicEnv());
  if (!own || !program->staticEnv()) return false;
  tFunctionList& functions = program->staticEnv()->FunctionList();
  for (int i = 0; i < functions.Count(); ++i) {
    const char* function = functions[i] ? functions[i]->name() : nullptr;
    if (!function || !*function) continue;
    tString upper(function);
    upper.Upper();
    if (own->FindFunctionSource(upper.Str(), -1, nullptr)) {
      errStr = vekTr("Function ") + upper + vekTr(" already exist in main repository");
      errLine = errCol = 0;
      return true;
    }
  }
  return false;
}

bool tRPONorel::StoreAndMap(tProgram* program, const tString& name, double date, int checksum, int size, void* bytes,
                            bool warnings) {
  Map* map = AuxMap();
  tPublicEnv* aux = Aux();
  const eBuildType build = program->userMark ? BUILD_USER : BUILD_FULL;
  const tString source(program->SrcName(nullptr));
  map->WriteApo(source.Str(), date, build, eBinProgram, checksum, size, 0, bytes);
  errLine = errCol = 0;
  if (!map->replacePrgs(aux, errStr)) {
    map->addBadPrg(name.Str(), build);
    map->DeleteApo(source.Str());
    return false;
  }
  map->removeBadPrg(name.Str());
  errStr = "";
  tYaccClassAbs* parser = aux->getYaccClass();
  tString& to = warnings ? errWrn : errStr;
  const tString file = MessageFile(aux, name);
  for (int i = 0; parser && i < parser->warningCount(); ++i) {
    to += "\r\n";
    to += file;
    to += parser->warning(i);
  }
  return true;
}

// ---- Compile and store ----------------------------------------------------------------------

bool tRPONorel::Compile(tString& name, tString& source, double date, int checksum, unsigned char update,
                        tString& apo) {
  name.Upper();
  errLine = errCol = 0;
  errStr = "";
  errWrn = "";
  if (source.Len() && source.Str()[source.Len() - 1] != '\n') source += '\n';
  if (update && !StoreChecks()) return false;
  if (update && HeldByMainSource(name)) return false;
  tPublicEnv* aux = Aux();
  Map* map = AuxMap();
  tYaccClassAbs* parser = aux->getYaccClass();
  bool result = false;
  tProgram* program = nullptr;
  try {
    EmptyPrograms();
    program = new tProgram(name.Str(), aux);
    if (parser) parser->setMessagesSuppressed(false);
    int line = 0, column = 0;
    tString message;
    if (!program->compile(source.Str(), aux, line, column, message, 0, 0, 0)) {
      errLine = line;
      errCol = column;
      if (strncmp(message.Str(), "SS", 2) == 0) message = vekTr("C2003 Syntax Error");
      errStr = FailureText(MessageFile(aux, name).Str(), errLine, message);
      delete program;
      program = nullptr;
      map->addBadPrg(name.Str(), BUILD_FULL);
    } else if (!standalone && HeldByMainFunction(program)) {
      errStr = FailureText(MessageFile(aux, name).Str(), 0, errStr);
      delete program;
      program = nullptr;
      map->addBadPrg(name.Str(), BUILD_FULL);
    } else {
      if (update) aux->getProgramList().Add(program);
      tInstrVarStream stream(aux, 256);
      program->save(&stream);
      apo = tString(reinterpret_cast<const char*>(stream.Data()), 0, stream.DataLength());
      if (update) {
        // The program stays listed; the next emptying frees it.
        program->loadedByApp = 1;
        tProgram* kept = program;
        program = nullptr;
        result = StoreAndMap(kept, name, date, checksum, static_cast<int>(stream.DataLength()),
                             const_cast<unsigned char*>(stream.Data()), true);
      } else {
        if (map->removePrg(name.Str(), errStr)) map->removeBadPrg(name.Str());
        delete program;
        program = nullptr;
        result = true;
      }
    }
  } catch (tAssertException* e) {
    delete e;
    delete program;
    map->addBadPrg(name.Str(), BUILD_FULL);
    errStr = vekTr("Fail in the source compilation.");
    errLine = errCol = 0;
    result = false;
  }
  if (parser) parser->setMessagesSuppressed(true);
  return result;
}

bool tRPONorel::SaveApo(tString& name, double date, int checksum, tString& apo) {
  if (!StoreChecks()) return false;
  name.Upper();
  if (HeldByMainSource(name)) return false;
  tPublicEnv* aux = Aux();
  Map* map = AuxMap();
  try {
    EmptyPrograms();
    tInstrVarStream stream(aux, 256);
    stream.Write(apo.Str(), static_cast<unsigned>(apo.Len()));
    stream.Position(0);
    stream.curProgram = nullptr;
    tStreamable* root = stream.ReadNode();
    auto* program = root && root->eType() == 1 ? dynamic_cast<tProgram*>(root) : nullptr;
    if (!program) {
      delete root;
      throw new tAssertException(__FILE__, __LINE__, "not a compiled program", 1);
    }
    program->loadedByApp = 1;
    int position = 0;
    if (!aux->getProgramList().Find(program->SrcName(nullptr), position)) aux->getProgramList().Add(program);
    if (HeldByMainFunction(program)) {
      map->addBadPrg(name.Str(), BUILD_FULL);
      return false;
    }
    return StoreAndMap(program, name, date, checksum, apo.Len(), const_cast<char*>(apo.Str()), false);
  } catch (tAssertException* e) {
    delete e;
  }
  map->addBadPrg(name.Str(), BUILD_FULL);
  errStr = vekTr("Fail in the source compilation.");
  errLine = errCol = 0;
  return false;
}

bool tRPONorel::Compile4GL(tRPONorel*, tString& name, tString& source, double, int, unsigned char update,
                           tString&) {
  if (update) return Fail("Compile4GL with RPO update operation not implemented.");
  name.Upper();
  source.Trim();
  if (!source.Len()) return Fail("Invalid 4GL Empty Program");
  if (source.Str()[source.Len() - 1] != '\n') source += '\n';
  // An extension counts only after the first character.
  auto has = [&](const char* extension) {
    const char* found = name.Len() > 1 ? strstr(name.Str() + 1, extension) : nullptr;
    return found != nullptr;
  };
  if (!has(".4GL") && !has(".MSG") && !has(".PER")) {
    errLine = errCol = 0;
    errStr = name + vekTr(" - Invalid 4GL File Extension.");
    return false;
  }
  // Placeholder: the 4GL, help-message and form compilers replace this refusal.
  errStr = vekTr("4GL compiler not available");
  return false;
}

bool tRPONorel::SaveApo4GL(tString& name, double, int, tString&) {
  if (!StoreChecks()) return false;
  name.Upper();
  // Placeholder: the 4GL program reader replaces this refusal.
  return Fail("4GL compiler not available");
}

bool tRPONorel::SaveRes(tString& name, double date, int checksum, tString& data) {
  if (!StoreChecks()) return false;
  name.Trim();
  name.Upper();
  Map* map = AuxMap();
  try {
    if (!map->WriteApo(name.Str(), date, BUILD_FULL, eBinImage, checksum, data.Len(), 0,
                       const_cast<char*>(data.Str())))
      return Fail("Fail in the resource transmission.");
    map->replaceRes(name.Str(), BUILD_FULL);
    return true;
  } catch (tAssertException* e) {
    delete e;
  }
  return Fail("Fail in the resource transmission.");
}

bool tRPONorel::GenPatch(tString& masterDir, tString& destDir, int type, tString&, tStringList& programs) {
  if (!StoreChecks()) return false;
  masterDir.Trim();
  destDir.Trim();
  if (destDir.Len() && strchr(destDir.Str(), ':')) return Fail("Invalid Path for Unix");
  // Both folders come from the program: neither may leave ROOTPATH.
  if (!Halvor::RPO::StaysInsideRoot(destDir.Str()) || !Halvor::RPO::StaysInsideRoot(masterDir.Str()))
    return Fail("Invalid Path for Unix");
  tPublicEnv* env = getPublicEnv();
  const tString root = Halvor::RPO::RootPath(env->EnvServer());
  destDir = root + destDir;
  masterDir = root + masterDir;
  masterDir.Trim();
  Set* own = SetOf(env);
  tString error;
  std::unique_ptr<tApoFile> patch;
  bool result = false;
  try {
    if (own) own->setCurCompilingRPOType(eRpoAux);
    tString envName(env->EnvServer()), rpoFile, drive, dir, base, ext;
    Set::MountDefaultRpoName(envName, rpoFile, nullptr);
    SplitPath(rpoFile.Str(), drive, dir, base, ext, false, false);
    tString patchName = base;
    if (type == 1) patchName += ".upd";
    else if (type == 2) patchName += ".pak";
    else if (type == 3) patchName += ".gtm";
    const tString path = destDir + patchName;
    patch = std::make_unique<tApoFile>(eRpoStatusNone, eRpoAux);
    remove(path.Str());
    const int h = patch->FileCreate(path.Str(), 0x80, 0, false);
    if (h != -1) patch->FileClose(h);
    patch->newFile = 1;
    patch->rpoDate = 0;
    if (!patch->Open(path.Str(), true) || !patch->ReadIndex(error) || !patch->StartBuild(1)) {
      if (!error.Len()) error = patch->FileErrorStr(patch->FileError());
    } else if (AuxMap()->GenPatchFile("", env, masterDir.Str(), patchName, programs, patch.get(), error, type,
                                      eRpoStatusNone)) {
      result = patch->EndBuild();
      patch->Close();
    }
    if (!result) errStr = error;
  } catch (tAssertException* e) {
    errStr.sprintf("%s \n%s %s; %s %u\n", e->message ? e->message : vekTr("assert failed").Str(),
                   vekTr("File").Str(), e->file ? e->file : "", vekTr("line").Str(), e->line);
    delete e;
    result = false;
  } catch (...) {
    errStr = vekTr("Missing StartBuild");
    result = false;
  }
  patch.reset();
  if (own) own->setCurCompilingRPOType(eRpoNone);
  return result;
}

// ---- The language server's lint ---------------------------------------------------------------

std::unique_ptr<tProgram> tRPONorel::Compile(tPublicEnv* app, const char* source, const char* text, int& line,
                                             int& column, tString& message) {
  auto program = std::make_unique<tProgram>(source, app);
  // The list does not own its programs.
  app->getProgramList().Destroy();
  if (!program->compile(text, app, line, column, message, 0, 0, 0)) return nullptr;
  return program;
}
