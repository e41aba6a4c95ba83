#pragma once
// Answers a dialog that shows its form again until the entries pass: each
// showing runs the script's step for it. A showing past the last step is a
// test failure and is answered Rejected, so a dialog that would ask again for
// ever ends at its first repeat too many instead of hanging the test until
// its time-out.
#include <QDialog>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tivra::test {

// `step` gets the form and the showing's number, from 1; `shown`, when given,
// counts the showings.
template <class Form>
std::function<int(Form &)> scriptedShowings(std::string what, int steps, std::function<int(Form &, int)> step,
                                           int *shown = nullptr)
{
    auto count = std::make_shared<int>(0);
    return [what = std::move(what), steps, step = std::move(step), shown, count](Form &form) {
        const int showing = ++*count;
        if (shown)
            *shown = showing;
        if (showing > steps) {
            ADD_FAILURE() << what << ": the form was shown again after its " << steps
                          << " scripted showing(s); answered Cancel";
            return int(QDialog::Rejected);
        }
        return step(form, showing);
    };
}

} // namespace tivra::test
