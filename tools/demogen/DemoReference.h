#pragma once

class DemoWorld;
class SqlSink;

// The reference tables: units, banks, cost items, payment subjects, accounts and users.
void writeReferenceTables(const DemoWorld &world, SqlSink &sink);
