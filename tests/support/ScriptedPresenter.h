#pragma once
// Answers message boxes in tests: a queue of results, and a record of every
// box that was shown. A box with no answer queued returns 2, as if its
// window had been closed, and is counted in unanswered. The answer Escape
// presses the Escape key: the box's own result for it.
#include "ui/MessageDialog.h"

#include <deque>
#include <vector>

namespace tivra::test {

class ScriptedPresenter : public tivra::ui::MessagePresenter
{
public:
    ScriptedPresenter() { tivra::ui::setMessagePresenter(this); }
    ~ScriptedPresenter() override { tivra::ui::setMessagePresenter(nullptr); }
    ScriptedPresenter(const ScriptedPresenter &) = delete;
    ScriptedPresenter &operator=(const ScriptedPresenter &) = delete;

    // Queued as an answer: the Escape key, whatever the box makes of it.
    static constexpr int Escape = -1;

    void answer(int result) { answers.push_back(result); }

    int present(const tivra::ui::MessageRequest &request) override
    {
        shown.push_back(request);
        if (answers.empty()) {
            ++unanswered;
            return tivra::ui::mrCancel;
        }
        const int r = answers.front();
        answers.pop_front();
        if (r != Escape)
            return r;
        // A box without a result for Escape stays open: then closed.
        if (request.escapeResult != tivra::ui::mrNone)
            return request.escapeResult;
        ++unanswered;
        return tivra::ui::mrCancel;
    }

    std::deque<int> answers;
    std::vector<tivra::ui::MessageRequest> shown;
    int unanswered = 0;
};

} // namespace tivra::test
