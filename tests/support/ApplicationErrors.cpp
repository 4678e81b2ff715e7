// Linked into every test program over the form framework: an error the
// program would report to its user in a message box fails the test that
// caused it, so an exception an event handler let through cannot pass
// unnoticed on the error stream. A test that expects such a report sets
// Application->OnException itself; each test starts with this handler again.
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"

namespace {

class TApplicationErrors : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        Application->OnException = [](TObject*, const Exception& E) {
            ADD_FAILURE() << "the application reported an error: " << StringToUtf8(E.Message);
        };
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (Application)
            Application->OnException = nullptr;
    }
};

const bool Installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TApplicationErrors);
    return true;
}();

} // namespace
