#pragma once
// The shown form the step sequences of tests/support/gridops play on, one
// grid after another, and a folder for the files they write.

#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "tests/support/Fixtures.h"

namespace gridviewstest {

class TGridOpsForm : public ::testing::Test {
protected:
    TGridOpsForm()
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(20, 20, 460, 380);
    }
    THeadlessSession Session;
    testsupport::TempDir Dir;
    std::unique_ptr<TForm> Form;
};

} // namespace gridviewstest
