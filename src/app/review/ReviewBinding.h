#pragma once
// Puts the review into the main window: the review commands of the pop-up
// menus and of the "Details" buttons onto the review service. The commands
// only read the lists' current rows and call the service. (The window draws
// its cells with the register's colour rules itself; the data store's
// prepare hooks apply the two filters.)
namespace tivra::data { class Dataset; }

namespace tivra::app {

class ReviewService;
class TMain;

// Prepare hooks of the competition list (day filter) and the group list
// (issues filter) that read DayFilter and IssuesOnly, values bound: for
// lists made without the data store, which has hooks of its own.
void installReviewFilters(data::Dataset &competitions, data::Dataset &groups);

// The review commands on the window. The service is
// made for the window's data store and lives as long as the window; it
// writes in the store's shared read-committed transaction and saves with
// the window's Save. nullptr when the window has no data.
ReviewService *installReview(TMain &window);

} // namespace tivra::app
