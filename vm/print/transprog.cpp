// A program turned back into text: Norel source (with the class section
// written into the lines the class declarations left empty) and a C++ class
// skeleton.
#include <string>

#include "lib_base/diskman.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/program.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"

namespace {

// A line the translation never wrote on holds at most its indentation.
bool Blank(const tString& text) {
  for (int i = 0; i < text.Len(); ++i)
    if (text[i] != ' ') return false;
  return true;
}

// Writes `text` on line `at` when it is one of the `room` leading empty
// lines (the counter stays below their number), indented `extra` deeper.
void WriteInto(tSrcFile& file, int at, int room, const tString& text, int extra) {
  if (at >= room) return;
  *file.Get(at - 1) = tString();
  file.identLevel() += extra;
  *file.line(at) += text;
  file.identLevel() -= extra;
}

void WriteClassSection(tSrcFile& file, tClassInterfaceList& classes) {
  int room = 0;
  while (room < file.Count() && Blank(*file.Get(room))) ++room;
  if (room == 0) return;
  int counter = 1;
  for (int i = 0; i < classes.Count(); ++i) {
    tClassInterface* c = classes[i];
    if (i > 0) ++counter;  // one empty line between classes
    WriteInto(file, ++counter, room, tString("class ") + c->className, 0);
    for (int m = 0; m < c->dataMembers.Count(); ++m)
      WriteInto(file, ++counter, room, tString("data ") + *c->dataMembers[m], 2);
    for (int m = 0; m < c->methodList.Count(); ++m) {
      tString text("method ");
      text += c->methodList[m]->name() ? c->methodList[m]->name() : "";
      text += "(";
      bool first = true;
      if (auto* method = dynamic_cast<tInterFunctionAbs*>(c->methodList[m]))
        for (int p = 0; p < method->Count(); ++p) {
          const tString& parameter = (*method)[p]->name;
          if (parameter.Len() == 0) continue;
          if (!first) text += ",";
          text += parameter;
          first = false;
        }
      text += ")";
      WriteInto(file, ++counter, room, text, 2);
    }
    WriteInto(file, ++counter, room, tString("end class"), 0);
  }
}

}  // namespace

bool tProgram::transNorel(tLocalEnv* frame, tSrcFile& file) {
  if (!staticDefs) staticDefs = new tStatList();
  if (staticDefs->Count() > 0) {
    if (staticDefs->line == 0) staticDefs->ForceSourceLine(1);
    frame->translatingDefinitions = 1;
    frame->definitionList = staticDefs->eType() == 2 ? 1 : 0;
    const bool ok = staticDefs->transNorel(frame, file);
    frame->translatingDefinitions = 0;
    frame->definitionList = 0;
    if (!ok) return false;
  }
  if (!tBeginSequence::transNorel(frame, file)) return false;
  tStaticEnv* own = staticEnv();
  tClassInterfaceList& classes = own->ClassList();
  for (int i = 0; i < classes.Count(); ++i) {
    tClassInterface* c = classes[i];
    if (c->native) continue;
    for (int m = 0; m < c->methodList.Count(); ++m) {
      auto* method = c->methodList[m]->eType() == 68 ? dynamic_cast<tInterMethod*>(c->methodList[m]) : nullptr;
      if (!method) continue;
      method->printClass = c;
      if (!method->transNorel(frame, file)) return false;
    }
  }
  tFunctionList& functions = own->FunctionList();
  for (int i = 0; i < functions.Count(); ++i)
    if (auto* user = dynamic_cast<tInterFunction*>(functions[i]); user && !user->transNorel(frame, file)) return false;
  if (classes.Count() > 0) WriteClassSection(file, classes);
  return true;
}

bool tProgram::transCpp(tLocalEnv* frame, tSrcFile& file) {
  tString drive, folder, base, extension;
  SplitPath(srcName.Str(), drive, folder, base, extension, false, false);
  tString bare(extension.Len() > 0 && extension[0] == '.' ? extension.Str() + 1 : extension.Str());
  file.name = tString("t") + base + "_" + bare;
  tSrcFile& header = file.Header();
  header.line(-1);
  file.line(-1);
  *header.line(-1) += tString("class t") + base + "_" + bare + " : public tProgram ";
  *header.line(-1) += "{";
  header.identLevel() = 2;
  tFunctionList& functions = staticEnv()->FunctionList();
  for (int i = 0; i < functions.Count(); ++i)
    if (auto* user = dynamic_cast<tInterFunction*>(functions[i])) user->transCpp(frame, file);
  header.identLevel() = 0;
  *header.line(-1) += "};";
  header.line(-1);
  return true;
}
