// Embedded SQL blocks: the SQL lines between "BeginSql alias <alias>" and
// "EndSql" become one call of __execSql that builds the query text at run
// time. The query is one double-quoted text; the SQL markers close it, splice
// in a call and open it again:
//
//   %exp:X%         "+___SQLGetValue(X)+
//   %xfilial:T%     '" +xFilial('T')+"'        (quoted inside the query)
//   %table:T%       "+RetSqlName('T')+
//   %temp-table:X%  " + X +
//   %notdel%        D_E_L_E_T_= ' '            (plain query text)
//   %order:A,I%     "+ SqlOrder(A->(IndexKey(I)))
//
// The call stands on the EndSql line; the lines of the block stay, empty, so
// that every line keeps its number.
#include "compiler/norelpre/sqlblock.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "compiler/norelpre/norelprecls.h"
#include "compiler/norelpre/tokenkinds.h"

namespace precomp {

namespace {

bool StartsWithBlank(const tString& spacing) {
  return spacing.Len() > 0 && (spacing.Str()[0] == ' ' || spacing.Str()[0] == '\t');
}

// Kinds after which the query text is closed with a "+" pending.
bool LeavesQueryOpen(int kind) {
  return kind == kdSqlExp || kind == kdSqlTable || kind == kdSqlTempTable || kind == kdSqlOrder;
}

// A string literal inside the query: double-quote delimiters become single
// quotes and every other double quote is spliced in as chr(34).
tString StringInQuery(const tString& literal) {
  tString text(literal);
  const int n = text.Len();
  if (n >= 2 && text.Str()[0] == '"' && text.Str()[n - 1] == '"') {
    text.Data()[0] = '\'';
    text.Data()[n - 1] = '\'';
  }
  text.Replace("\"", "\"+chr(34)+\"");
  return text;
}

tString Trimmed(const char* text, int n) {
  tString piece = n > 0 ? tString(text, 0, static_cast<unsigned long>(n)) : tString();
  piece.Trim();
  return piece;
}

// %order:alias,index% or %order:alias%.
tString OrderText(const tString& argument) {
  tString text(" \"+ SqlOrder(");
  const char* comma = strchr(argument.Str(), ',');
  if (!comma) {
    text += argument;
    text += "->(IndexKey()))";
    return text;
  }
  const tString alias = Trimmed(argument.Str(), static_cast<int>(comma - argument.Str()));
  const tString index = Trimmed(comma + 1, static_cast<int>(strlen(comma + 1)));
  const bool byNumber = atol(index.Str()) > 0 || strcmp(index.Str(), "0") == 0;
  text += alias;
  text += byNumber ? "->(IndexKey(" : "->(DBNickIndexKey(";
  text += index;
  text += ")))";
  return text;
}

// The tokens of a line and of the statements split off it at ";", in order.
void CollectTokens(tTknString& line, std::vector<tSpcString*>& tokens) {
  for (int i = 0; i < line.tokens.Count(); ++i) tokens.push_back(line.tokens[i]);
  for (int i = 0; i < line.subLines.Count(); ++i) CollectTokens(*line.subLines[i], tokens);
}

}  // namespace

void BuildSqlCall(NorelPreYaccClass& engine, int beginLine, int endLine, const tString& alias) {
  tAutoArray<tSpcString> call;
  tString headText("__execSql(");
  headText += alias;
  headText += ",";
  call.Add(new tSpcString(headText));
  bool onlyHead = true;
  int lastKind = 0;  // of the last token with a text

  for (int n = beginLine + 1; n < endLine; ++n) {
    tTknString* line = engine.LineAt(n);
    if (!line) continue;
    line->rawLength = 0;
    std::vector<tSpcString*> tokens;
    CollectTokens(*line, tokens);
    for (size_t j = 0; j < tokens.size(); ++j) {
      const tSpcString& token = *tokens[j];
      const bool blank = j == 0 || StartsWithBlank(token.spacing);
      auto* next = new tSpcString;
      next->kind = token.kind;
      next->column = token.column;
      next->spacing = blank ? tString(" ") : token.spacing;
      tString text;
      // Text after an %order: marker opens the query again, the marker
      // leaving no "+" behind it; a marker that closes the query first
      // opens it when it comes first.
      const bool reopen = lastKind == kdSqlOrder;
      if (reopen)
        text += "+\"";
      else if (onlyHead && token.kind >= kdSqlExp && token.kind <= kdSqlOrder && token.kind != kdSqlNotDel)
        text += "\"";
      switch (token.kind) {
        case kdSqlExp:
          text += " \"+___SQLGetValue(";
          text += token;
          text += ")+";
          break;
        case kdSqlXFilial:
          text += " '\" +xFilial('";
          text += token;
          text += "')+\"' ";
          break;
        case kdSqlTable:
          text += " \"+RetSqlName('";
          text += token;
          text += "')+";
          break;
        case kdSqlTempTable:
          text += "\" + ";
          text += token;
          text += " +";
          break;
        case kdSqlOrder:
          text += OrderText(token);
          break;
        default: {
          tString body(token);
          if (token.kind == kdNullStr || token.kind == kdString || token.kind == kdSqString)
            body = StringInQuery(token);
          else if (token.kind == kdSqlNotDel)
            body = "D_E_L_E_T_= ' '";
          if (!reopen && (onlyHead || LeavesQueryOpen(lastKind))) text += "\"";
          if (blank) {
            text += " ";
            next->spacing = "";
          }
          text += body;
          break;
        }
      }
      *next = text;
      call.Add(next);
      onlyHead = false;
      if (next->Len() > 0) lastKind = token.kind;
    }
    line->tokens.Destroy();
    line->subLines.Destroy();
  }

  tSpcString* last = call[call.Count() - 1];
  tString tail;
  if (onlyHead) {
    tail = "\"\"";  // a block without SQL text passes an empty query
  } else if (last->Len() > 0) {
    if (last->kind == kdSqlExp || last->kind == kdSqlTable || last->kind == kdSqlTempTable)
      last->Remove(last->Len() - 1, 1);  // the pending "+"
    else if (last->kind != kdSqlOrder)
      tail = "\"";
  }
  tail += ",";
  if (engine.sqlColumns.Len() == 0) {
    tail += "{}";
  } else {
    tail += "{";
    tail += engine.sqlColumns;
    tail += "}";
  }
  tail += engine.sqlNoParser ? ",.T." : ",.F.";
  tail += ")";
  *last += tail;
  engine.sqlColumns = "";
  engine.sqlNoParser = 0;

  tTknString* end = engine.LineAt(endLine);
  if (!end) return;  // the block's own lexemes name its lines; this cannot happen
  end->tokens.Destroy();
  end->subLines.Destroy();
  for (int i = 0; i < call.Count(); ++i) end->tokens.Add(call[i]);
  call.tArray<tSpcString>::Destroy();  // the tokens now belong to the line
}

tString SqlColumn(const tString& name, const char* type, const tString& size, const tString& decimals) {
  tString text("{\"");
  text += name;
  text += "\",\"";
  text += type;
  text += "\",";
  text += size;
  text += ",";
  text += decimals;
  text += "}";
  return text;
}

}  // namespace precomp
