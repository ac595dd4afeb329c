#pragma once

class Connection;

// Whether the database has the tables of the statement matching (added by an upgrade): the
// program asks once after login; without them the feature is hidden and nothing else changes.
namespace MatchTables {

bool detect(Connection &connection);

} // namespace MatchTables
