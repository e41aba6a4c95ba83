#pragma once
// Answers message boxes in tests: a queue of results, and a record of every
// box that was shown. A box with no answer queued returns 2, as if its
// window had been closed, and is counted in unanswered.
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
        return r;
    }

    std::deque<int> answers;
    std::vector<tivra::ui::MessageRequest> shown;
    int unanswered = 0;
};

} // namespace tivra::test
