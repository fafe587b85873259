// Loads the English language module once per test program and makes it the module
// of the console's windows, as start-up does.
#pragma once

#include <gtest/gtest.h>

#include "console/app/StringResources.h"
#include "tests/support/TestSupport.h"
#include "ui/ResourceModule.h"

namespace admin_test {

inline void UseLanguageModule()
{
    ASSERT_TRUE(LoadLanguageModule((vos_test::BinFolder() + "\\qv6eng.dll").c_str()));
    ui::setResourceModule(StringSource().ModuleHandle());
}

} // namespace admin_test
