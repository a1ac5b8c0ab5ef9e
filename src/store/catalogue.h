#pragma once
// The catalogue of the service's own databases: every table, column and index,
// declared once. The schema upkeep brings the files on disk up to it.

#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace store {

struct Column {
  std::string ColumnName;
  std::string Type;  // "int", "varchar" or "text"
  bool PrimaryKey = false;
  std::string Default;  // an SQL literal, empty for none
  std::string Comment;  // for readers of the catalogue only
};

struct Index {
  std::string IndexName;
  std::vector<std::string> Columns;
  std::string IndexType;  // "INDEX"; not used in any statement
  bool Unique = false;
  std::string Comment;
};

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::string comment;
  std::vector<Index> indexes;
};

struct Database {
  std::string name;  // the file is name + ".db"
  std::vector<Table> tables;
  std::string comment;
};

Column ParseColumn(std::string name, std::string type, bool primaryKey, std::string defaultValue, std::string comment);
// `columns` is one comma-separated text.
Index ParseIndex(std::string name, std::string_view columns, std::string type, bool unique, std::string comment);

// "batch", then "logs".
const std::vector<Database>& DbList();

core::Json ToJson(const Column& column);
core::Json ToJson(const Index& index);

}  // namespace store
