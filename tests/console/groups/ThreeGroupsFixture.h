// The Group Manager over three groups (Sales the default, admins, Clerks) with one
// member each and settings files for two of them.
#pragma once

#include "tests/console/groups/GroupManagerFixture.h"

namespace admin_test {

class GroupsTest : public GroupManagerTest {
protected:
    void SetUp() override
    {
        GroupManagerTest::SetUp();
        WriteGroupData({"GROUP\tSales", "GROUP\tadmins", "GROUP\tClerks", "DEFAULT\tSALES", "USER\tSales\talice",
                        "COMPUTER\tClerks\tPC7"});
        WriteFile("Sales.fw", "sales firewall");
        WriteFile("Sales.av", "sales antivirus");
        WriteFile("Clerks.fw", "clerks firewall");
    }
};

} // namespace admin_test
