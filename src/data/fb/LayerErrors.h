#pragma once
// The layer's own error texts; the application's error handling matches on
// them, so they must stay exactly as written.
namespace tivra::data::errors {

inline constexpr const char *loginFailed = "Login failed";
inline constexpr const char *cannotEditRow = "Cannot Edit current Row";
inline constexpr const char *cannotInsertRow = "Cannot Insert a new Row";
inline constexpr const char *datasetReadOnly = "Dataset is readonly";
inline constexpr const char *busyFetching = "dataset is busy fetching data";
inline constexpr const char *currentlyFetching = "Dataset is currently fetching";
inline constexpr const char *rowNoLongerExists = "Row no longer exists";

} // namespace tivra::data::errors
