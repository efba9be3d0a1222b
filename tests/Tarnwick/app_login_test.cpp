// The login flow: name and password checks, the start-up limit, the recent and automatic
// logins, the settings file, the lock; and the dialog over it, driven by its controls.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <filesystem>

#include "app_fixture.h"
#include "controls/BitmapButtonEx.h"
#include "controls/PngResource.h"
#include "harness/RoutedInput.h"
#include "plat/text.h"
#include "shell/DlgUserLogin.h"
#include "shell/LoginController.h"
#include "shell/PasswordHash.h"
#include "shell/Text.h"

namespace {

class Login : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    AddUser(u"ann", u"annpass", false, 1 | 2);
  }
  bool SettingsWritten() const { return std::filesystem::exists(CLocalSettings::SettingsFilePath()); }
};

TEST_F(Login, StartupAllowsThreeTriesAndCountsEveryCheck) {
  CLoginController c;
  c.SetMode(CLoginController::kStartup);
  EXPECT_EQ(c.CaptionText(), LoadResString(8159));
  EXPECT_EQ(c.Login(u"nobody", u"x", false), CLoginController::kUnknownUser);
  EXPECT_EQ(c.Login(u"", u"x", false), CLoginController::kUnknownUser);
  EXPECT_EQ(c.FailedAttempts(), 0) << "a name that is not found is no password check";
  EXPECT_EQ(c.Login(u"ann", u"wrong", false), CLoginController::kWrongPassword);
  EXPECT_EQ(c.Login(u"ann", u"12345678901234567", false), CLoginController::kPasswordTooLong);
  EXPECT_EQ(c.Login(u"ann", u"wrong", false), CLoginController::kCancelled);
  EXPECT_EQ(ui->notices, (std::vector<std::u16string>{LoadResString(8243), LoadResString(8243), LoadResString(8222), LoadResString(8222)}))
      << "an overlong password gets no notice";
  EXPECT_FALSE(c.LoggedIn());
  EXPECT_FALSE(SettingsWritten()) << "the settings file is written only by a login";
  EXPECT_TRUE(CUser::GetInstance()->GetName().empty());

  CLoginController again;
  EXPECT_EQ(again.Login(u"ann", u"wrong", false), CLoginController::kWrongPassword);
  EXPECT_EQ(again.Login(u"ann", u"wrong", false), CLoginController::kWrongPassword);
  EXPECT_EQ(again.Login(u"ann", u"annpass", false), CLoginController::kLoggedIn)
      << "success is tested before the limit";
  EXPECT_TRUE(SettingsWritten());
  CUser* user = CUser::GetInstance();
  EXPECT_EQ(user->GetName(), u"ann");
  EXPECT_FALSE(user->IsAdmin());
  EXPECT_EQ(user->GetPower(), 3);
}

TEST_F(Login, SwitchAndUnlockHaveNoLimit) {
  for (int mode : {CLoginController::kSwitchUser, CLoginController::kUnlock}) {
    CLoginController c;
    c.SetMode(mode);
    EXPECT_EQ(c.CaptionId(), mode == CLoginController::kSwitchUser ? 8241u : 8488u);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(c.Login(u"ann", i == 4 ? u"12345678901234567" : u"bad", false),
                i == 4 ? CLoginController::kPasswordTooLong : CLoginController::kWrongPassword);
    EXPECT_EQ(c.FailedAttempts(), 8);
    EXPECT_EQ(c.Login(u"ann", u"annpass", false), CLoginController::kLoggedIn) << "tries stay unlimited";
  }
}

// The unlock as a user meets it, typed into the dialog with the keyboard: any number of wrong
// passwords, each emptied from the box with the focus left in it, and then the right one
// unlocks at once.
TEST_F(Login, TheUnlockDialogTakesEveryTryAtOnce) {
  // ann logged in through the dialog last: the unlock dialog offers her name.
  CLoginController switched;
  switched.SetMode(CLoginController::kSwitchUser);
  ASSERT_EQ(switched.Login(u"ann", u"annpass", false), CLoginController::kLoggedIn);
  CDlgUserLogin dlg;
  dlg.SetMode(CLoginController::kUnlock);
  bool answered = false;
  harness::WhenModal([&](QWidget*) {
    [&] {
      auto* password = dlg.findChild<QLineEdit*>(QStringLiteral("4614"));
      auto* login = dlg.findChild<CBitmapButtonEx*>(QStringLiteral("2513"));
      ASSERT_TRUE(password && login);
      harness::routed::Click(password);
      for (int failures = 0; failures < 6; ++failures) {
        ASSERT_TRUE(password->isEnabled() && login->isEnabled()) << "after " << failures << " wrong passwords";
        harness::routed::Type(QStringLiteral("nope"));
        harness::routed::Key(Qt::Key_Return);
        ASSERT_TRUE(dlg.isVisible()) << "a wrong password leaves the dialog up";
        EXPECT_TRUE(password->text().isEmpty());
        harness::routed::Click(password);
      }
      EXPECT_EQ(dlg.Controller().FailedAttempts(), 6);
      harness::routed::Type(QStringLiteral("annpass"));
      harness::routed::Key(Qt::Key_Return);
      answered = true;
    }();
    // Whatever went wrong above, the dialog ends: the test fails rather than waits.
    if (dlg.isVisible()) {
      ADD_FAILURE() << "the dialog is still open";
      dlg.reject();
    }
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(answered);
}

// A login writes the recent logins and the automatic login again, each as a delete and an
// insert, and the login succeeds whatever they give. When the inserts are refused (a full disk
// refuses them the same way), the recent name that was there stays; the automatic user that
// was there goes all the same, so that nobody logs in by itself at the next start.
TEST_F(Login, ALoginWhoseListsCannotBeWrittenKeepsTheRecentNameAndDropsTheAutomaticUser) {
  SetAutoLogin(u"ann");
  {
    CppSQLite3DB db;
    ASSERT_TRUE(OpenDatabaseInProgramDir(db, USER_DB_NAME));
    for (const char16_t* table : {TB_RECENT_LOGIN_USER, TB_AUTO_LOGIN_USER})
      db.Execute(u"CREATE TRIGGER " + QuoteIdentifier(std::u16string(u"refuse_") + table) + u" BEFORE INSERT ON " +
                 QuoteIdentifier(table) + u" BEGIN SELECT RAISE(ABORT, 'no room'); END;");
  }
  CLoginController c;
  c.SetMode(CLoginController::kSwitchUser);
  ASSERT_EQ(c.Login(ADMIN_NAME, ADMIN_PASSWORD, true), CLoginController::kLoggedIn);
  EXPECT_EQ(Names(TB_RECENT_LOGIN_USER), (std::vector<std::u16string>{u"admin"}));
  EXPECT_TRUE(Names(TB_AUTO_LOGIN_USER).empty());
  std::u16string name, identity;
  EXPECT_EQ(CheckAutoLogin(name, identity), 0) << "the next start shows the login dialog";
}

// A database an older program wrote holds every password as typed, the built-in
// administrator's also in the recent logins. A login that matches stores the salted hash
// instead, and no byte of the typed password is left anywhere in the file.
TEST_F(Login, APasswordStoredAsTypedIsHashedAtItsNextLoginAndLeavesNoTrace) {
  {
    CppSQLite3DB db;
    ASSERT_TRUE(OpenDatabaseInProgramDir(db, USER_DB_NAME));
    for (const char16_t* table : {TB_USER_INFO, TB_RECENT_LOGIN_USER})
      db.Execute(u"update " + QuoteIdentifier(table) + u" set Password = '804261' where Name = 'admin';");
  }
  const std::string file = plat::utf16ToUtf8(ProgramDirPath(USER_DB_NAME));
  auto fileHolds = [&](const std::u16string& text) {
    const std::string bytes = ReadFile(file) + ReadFile(file + "-journal");
    const std::string utf16(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    return bytes.find(utf16) != std::string::npos || bytes.find(plat::utf16ToUtf8(text)) != std::string::npos;
  };
  auto stored = [](const std::u16string& name) {
    CppSQLite3Query row;
    return QueryUser(TB_USER_INFO, name, row) ? std::u16string(row.FieldText(1)) : u"<none>";
  };
  ASSERT_TRUE(fileHolds(u"annpass") && fileHolds(u"804261"));

  CLoginController c;
  c.SetMode(CLoginController::kSwitchUser);
  EXPECT_EQ(c.Login(u"ann", u"annpass2", false), CLoginController::kWrongPassword);
  EXPECT_EQ(stored(u"ann"), u"annpass") << "a wrong password changes nothing";
  ASSERT_EQ(c.Login(u"ann", u"annpass", false), CLoginController::kLoggedIn);
  EXPECT_EQ(MatchPassword(stored(u"ann"), u"annpass"), PasswordMatch::Yes);
  EXPECT_NE(CUser::GetInstance()->GetPassword(), u"annpass") << "the current user keeps what is stored";
  EXPECT_FALSE(fileHolds(u"annpass"));
  CLoginController admin;
  admin.SetMode(CLoginController::kSwitchUser);
  ASSERT_EQ(admin.Login(ADMIN_NAME, ADMIN_PASSWORD, false), CLoginController::kLoggedIn);
  EXPECT_FALSE(fileHolds(ADMIN_PASSWORD)) << "neither in the accounts nor in the recent logins";

  // From now on the hash is what is checked: at a switch and at an unlock alike.
  for (int mode : {CLoginController::kSwitchUser, CLoginController::kUnlock}) {
    CLoginController next;
    next.SetMode(mode);
    EXPECT_EQ(next.Login(u"ann", stored(u"ann"), false), CLoginController::kPasswordTooLong) << "the hash is no password";
    EXPECT_EQ(next.Login(u"ann", u"annpasS", false), CLoginController::kWrongPassword);
    EXPECT_EQ(next.Login(u"ann", u"annpass", false), CLoginController::kLoggedIn);
  }
}

TEST_F(Login, RecentNamesMoveToTheEndAndAutomaticLoginFollowsTheCheckBox) {
  EXPECT_EQ(CLoginController().LoadRecentUsers(), (std::vector<std::u16string>{u"admin"}));
  CLoginController startup;
  ASSERT_EQ(startup.Login(u"ann", u"annpass", true), CLoginController::kLoggedIn);
  EXPECT_EQ(Names(TB_AUTO_LOGIN_USER), (std::vector<std::u16string>{u"ann"}));

  CLoginController sw;
  sw.SetMode(CLoginController::kSwitchUser);
  ASSERT_EQ(sw.Login(u"admin", ADMIN_PASSWORD, false), CLoginController::kLoggedIn);
  EXPECT_TRUE(Names(TB_AUTO_LOGIN_USER).empty()) << "a login without the check box clears it";
  EXPECT_TRUE(CUser::GetInstance()->IsAdmin());

  CLoginController sw2;
  sw2.SetMode(CLoginController::kSwitchUser);
  ASSERT_EQ(sw2.Login(u"ann", u"annpass", true), CLoginController::kLoggedIn);
  EXPECT_EQ(Names(TB_RECENT_LOGIN_USER), (std::vector<std::u16string>{u"admin", u"ann"}));
  EXPECT_EQ(sw2.InitialName(sw2.LoadRecentUsers()), u"ann");

  CLoginController unlock;
  unlock.SetMode(CLoginController::kUnlock);
  ASSERT_EQ(unlock.Login(u"ann", u"annpass", false), CLoginController::kLoggedIn);
  EXPECT_EQ(Names(TB_AUTO_LOGIN_USER), (std::vector<std::u16string>{u"ann"}))
      << "unlocking leaves the automatic login alone";
}

TEST_F(Login, UnlockOffersTheLastDialogLoginAndRemovesTheLock) {
  CUser::GetInstance()->SetName(u"ann");
  CLoginController c;
  c.SetMode(CLoginController::kUnlock);
  EXPECT_EQ(c.InitialName({u"ann", u"admin"}), u"admin") << "the most recent dialog login, whoever is current";
  InstallLockHook([] { return true; }, [] {});
  EXPECT_EQ(c.Login(u"ann", u"bad", false), CLoginController::kWrongPassword);
  EXPECT_TRUE(LockHookInstalled());
  EXPECT_EQ(c.Login(u"ann", u"annpass", false), CLoginController::kLoggedIn);
  EXPECT_FALSE(LockHookInstalled());
}

TEST_F(Login, LanguageChangesAtStartupOnlyAndIsSavedByTheLogin) {
  CLoginController sw;
  sw.SetMode(CLoginController::kSwitchUser);
  sw.ChangeLanguage(1);
  EXPECT_NE(CLocalSettings::GetInstance()->GetLangID(), 1);

  CLoginController c;
  c.ChangeLanguage(1);
  EXPECT_EQ(CLocalSettings::GetInstance()->GetLangID(), 1);
  EXPECT_EQ(GetLanguageId(), LANGUAGE_ID_ENGLISH);
  EXPECT_EQ(c.CaptionText(), u"User login");
  EXPECT_FALSE(SettingsWritten());
  ASSERT_EQ(c.Login(u"ann", u"annpass", false), CLoginController::kLoggedIn);
  EXPECT_NE(ReadFile(CLocalSettings::SettingsFilePath()).find("LangID=1"), std::string::npos);
}

TEST_F(Login, DialogDrivenByItsControls) {
  CDlgUserLogin dlg;
  dlg.EnsureInitialized();
  auto* user = dlg.findChild<QComboBox*>(QStringLiteral("1461"));
  auto* password = dlg.findChild<QLineEdit*>(QStringLiteral("4614"));
  auto* autoLogin = dlg.findChild<QCheckBox*>(QStringLiteral("4621"));
  auto* login = dlg.findChild<CBitmapButtonEx*>(QStringLiteral("2513"));
  auto* cancel = dlg.findChild<CBitmapButtonEx*>(QStringLiteral("2464"));
  auto* language = dlg.findChild<QComboBox*>(QStringLiteral("1462"));
  ASSERT_TRUE(user && password && autoLogin && login && cancel && language);
  EXPECT_EQ(user->currentText(), QStringLiteral("admin"));
  EXPECT_TRUE(language->isEnabled());
  EXPECT_EQ(language->count(), 2);
  // Tab follows the layout, top to bottom.
  EXPECT_EQ(password->nextInFocusChain(), language);
  EXPECT_EQ(language->nextInFocusChain(), autoLogin);

  // Three wrong passwords at start-up end the dialog as cancelled.
  dlg.show();
  for (int i = 0; i < 3; ++i) {
    password->setText(QStringLiteral("nope"));
    harness::KeyPress(password, Qt::Key_Return);
    if (i < 2) {
      EXPECT_TRUE(password->text().isEmpty()) << "a wrong password is emptied";
      EXPECT_TRUE(dlg.isVisible());
    }
  }
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);

  CDlgUserLogin sw;
  sw.SetMode(CLoginController::kSwitchUser);
  sw.EnsureInitialized();
  sw.show();
  EXPECT_FALSE(sw.findChild<QComboBox*>(QStringLiteral("1462"))->isEnabled());
  sw.findChild<QComboBox*>(QStringLiteral("1461"))->setEditText(QStringLiteral("ann"));
  sw.findChild<QLineEdit*>(QStringLiteral("4614"))->setText(QStringLiteral("annpass"));
  sw.findChild<QCheckBox*>(QStringLiteral("4621"))->setChecked(true);
  harness::KeyPress(sw.findChild<CBitmapButtonEx*>(QStringLiteral("2464")), Qt::Key_Return);
  EXPECT_EQ(sw.result(), QDialog::Rejected) << "Enter on the cancel button cancels";
  EXPECT_TRUE(CUser::GetInstance()->GetName().empty());

  CDlgUserLogin sw2;
  sw2.SetMode(CLoginController::kSwitchUser);
  sw2.EnsureInitialized();
  sw2.show();
  sw2.findChild<QComboBox*>(QStringLiteral("1461"))->setEditText(QStringLiteral("ann"));
  sw2.findChild<QLineEdit*>(QStringLiteral("4614"))->setText(QStringLiteral("annpass"));
  sw2.findChild<QCheckBox*>(QStringLiteral("4621"))->setChecked(true);
  harness::Click(sw2.findChild<CBitmapButtonEx*>(QStringLiteral("2513")));
  EXPECT_EQ(sw2.result(), QDialog::Accepted);
  EXPECT_EQ(CUser::GetInstance()->GetName(), u"ann");
  EXPECT_EQ(Names(TB_AUTO_LOGIN_USER), (std::vector<std::u16string>{u"ann"}));

  CDlgUserLogin unlock;
  unlock.SetMode(CLoginController::kUnlock);
  unlock.EnsureInitialized();
  EXPECT_FALSE(unlock.findChild<QComboBox*>(QStringLiteral("1461"))->isEnabled());
  EXPECT_FALSE(unlock.findChild<QCheckBox*>(QStringLiteral("4621"))->isEnabled());
  EXPECT_EQ(unlock.findChild<QComboBox*>(QStringLiteral("1461"))->currentText(), QStringLiteral("ann"));
}

}  // namespace

namespace {

TEST_F(Login, ScreenshotsChineseAndEnglish) {
  for (bool english : {false, true}) {
    harness::ScopedLanguage language(english);
    const QString suffix = english ? QStringLiteral("-en") : QStringLiteral("-zh");
    CDlgUserLogin dlg;
    dlg.EnsureInitialized();
    dlg.show();
    harness::Pump();
    auto* login = dlg.findChild<CBitmapButtonEx*>(QStringLiteral("2513"));
    EXPECT_EQ(login->text(), Text(8014));
    EXPECT_EQ(dlg.windowTitle(), Text(8159));
    harness::SaveScreenshot(&dlg, QStringLiteral("login") + suffix);
    // The bottom image is stretched from the caption's bottom, as wide and as high as the
    // client area: down the dialog's left edge, below the caption, it is what shows.
    QImage caption, bottom;
    ASSERT_TRUE(LoadPngResource(&caption, 6899) && LoadPngResource(&bottom, 6903));
    const QImage shot = harness::Grab(&dlg);
    const QImage stretched = bottom.scaled(dlg.width(), dlg.height());
    for (int y : {2, (dlg.height() - caption.height()) / 2, dlg.height() - caption.height() - 3}) {
      const QColor got = shot.pixelColor(12, caption.height() + y), want = stretched.pixelColor(12, y);
      EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                    std::abs(got.blue() - want.blue()),
                12)
          << "row " << y << " below the caption";
    }
  }
}

}  // namespace
