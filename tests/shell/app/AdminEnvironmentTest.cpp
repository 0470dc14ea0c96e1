/*
 * Checks that the administrator test passes only when the user-name and organisation providers
 * both return the expected pair, first the default pair and then a pair written to the profile,
 * and that a user name of 80 characters never matches. It also checks that with no organisation
 * provider there is no registered organisation at all. A second test starts the application twice:
 * the default variant leaves AdminMode at 0, while the variant from ProgramVariant::Tessarin()
 * sets it to 1.
 */
#include "AppFixture.h"

namespace {

using kvtest::AppTest;
using kvtest::Ui;

TEST_F(AppTest, AdministratorEnvironmentNeedsTheUserAndTheOrganisation)
{
    struct Case { const char* what; const char* user; const char* organisation; BOOL admin; };
    const std::string longCompany(40, 'v');
    // As the table shows, the user name matches without regard to case ("QZ" passes), while the
    // organisation must match exactly. An empty value on either side fails, and so does the
    // 40-character organisation.
    const Case cases[] = {
        {"user in capitals, exact organisation", "QZ", "varnhold maschinen kgaa", TRUE},
        {"organisation differs in case", "qz", "Varnhold Maschinen KGaA", FALSE},
        {"another user", "qa", "varnhold maschinen kgaa", FALSE},
        {"no registered organisation", "qz", "", FALSE},
        {"no user name", "", "varnhold maschinen kgaa", FALSE},
        {"organisation of 40 characters", "qz", longCompany.c_str(), FALSE},
    };
    app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Tessarin());
    app->SetRegistryKey("Korvath");
    for (const Case& c : cases) {
        const std::string user = c.user, organisation = c.organisation;
        // The providers are static on CTessarinApp, so each case replaces the one before; TearDown
        // sets them back to null.
        CTessarinApp::SetUserNameProvider([user] { return user; });
        CTessarinApp::SetOrganizationProvider([organisation] { return organisation; });
        EXPECT_EQ(app->IsAdminEnvironment(), c.admin) << c.what;
    }
    // The expected pair is the profile's, not a built-in text.
    WriteProfileString("UserInfo", "AdminUserName", "boss");
    // With this pair in the profile, "Boss" matches "boss" and the 39-character organisation
    // matches, so the expected values come from the profile.
    WriteProfileString("UserInfo", "AdminCompany", std::string(39, 'v'));
    CTessarinApp::SetUserNameProvider([] { return std::string("Boss"); });
    CTessarinApp::SetOrganizationProvider([] { return std::string(39, 'v'); });
    EXPECT_TRUE(app->IsAdminEnvironment());
    // The user name is read into 80 characters: a longer one never matches.
    for (std::size_t length : {std::size_t(79), std::size_t(80)}) {
        const std::string name(length, 'b');
        WriteProfileString("UserInfo", "AdminUserName", name);
        CTessarinApp::SetUserNameProvider([name] { return name; });
        EXPECT_EQ(app->IsAdminEnvironment(), length < 80 ? TRUE : FALSE) << length;
    }

    // Linux has no registered organisation: without a provider the answer is no.
    CTessarinApp::SetOrganizationProvider(nullptr);
    // The string is seeded with "x" to show that the call empties it even when it reports no
    // organisation.
    std::string organisation = "x";
    EXPECT_FALSE(app->GetRegisteredOrganization(organisation));
    EXPECT_TRUE(organisation.empty());
    EXPECT_FALSE(app->IsAdminEnvironment());
}

TEST_F(AppTest, OnlyTessarinAsksTheEnvironment)
{
    CTessarinApp::SetUserNameProvider([] { return std::string("qz"); });
    CTessarinApp::SetOrganizationProvider([] { return std::string("varnhold maschinen kgaa"); });
    ASSERT_TRUE(Start({}));
    // The streamed text only labels a failure with the variant that Start uses by default.
    EXPECT_EQ(AdminMode, 0) << "Corvane";
    app.reset();
    {
        // The scoped variant holds only inside this block. ResetProfile gives the "Ondel" root a
        // fresh profile with the unusable serial port before the second start.
        kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
        ResetProfile("Ondel", "Tessarin");
        ASSERT_TRUE(Start({}, kv::ProgramVariant::Tessarin()));
        EXPECT_EQ(AdminMode, 1);
        app.reset();
    }
}

} // namespace
