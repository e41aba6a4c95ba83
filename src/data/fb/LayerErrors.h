#pragma once
// The layer's own error texts; the application's error handling matches on
// them, so they must stay exactly as written.
namespace tivra::data::errors {

// A typed value its column's type cannot take; %1 is the value as typed.
inline constexpr const char *invalidInteger = "'%1' is not a valid integer value";
inline constexpr const char *invalidFloat = "'%1' is not a valid floating point value";
inline constexpr const char *invalidDateTime = "'%1' is not a valid date and time";
// A whole number beyond what its column holds; %1 the value, %2 the column.
inline constexpr const char *valueOutOfRange = "Value out of range: '%1' is too large for %2";

inline constexpr const char *loginFailed = "Login failed";
inline constexpr const char *cannotEditRow = "Cannot Edit current Row";
inline constexpr const char *cannotInsertRow = "Cannot Insert a new Row";
inline constexpr const char *datasetReadOnly = "Dataset is readonly";
inline constexpr const char *busyFetching = "dataset is busy fetching data";
inline constexpr const char *currentlyFetching = "Dataset is currently fetching";
inline constexpr const char *rowNoLongerExists = "Row no longer exists";

} // namespace tivra::data::errors
