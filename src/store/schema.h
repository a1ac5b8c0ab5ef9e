#pragma once
// Schema upkeep: brings the service's databases up to the catalogue. It creates
// missing files, tables, columns and indexes and never drops or alters anything
// else, so files written by older versions are carried forward in place. Every
// failure is printed as one line and the upkeep goes on.

#include <string>

#include "store/catalogue.h"
#include "store/sqlite.h"

namespace store {

// The whole upkeep, once per start (a background task beside the server).
void CheckDb();

std::string formatCreateTableSql(const Table& table);
// Adds the catalogue columns the stored table lacks.
void RepairTable(Sqlite& db, const Table& table);
// Creates the catalogue indexes the stored table lacks.
void CheckIndex(Sqlite& db, const Table& table);

}  // namespace store
