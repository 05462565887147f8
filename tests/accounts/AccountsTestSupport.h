/*
 * Gives each test a running web database and two ways to reach it. Direct calls the database's
 * handler in the same process, which suits preparing data; Fetch goes through the real transport
 * and steps frames until the answer is in. RegisterUser builds on the first and SignedInClient on
 * the second, so an account must be registered before a client can sign in with it.
 */
#pragma once
// A fresh engine with preferences and the embedded web database in a temp directory,
// served on loopback, and the add-on's settings pointed at it with a test secret.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "accounts/AccountTypes.h"
#include "accounts/kv_DataBase.h"
#include "accounts/kv_GateholdDataBase.h"
#include "accounts/kv_PortekWebRequest.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "framework/settings/kv_GameData.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/webdb/WebDatabase.h"
#include "support/LoopbackServer.h"

namespace accounts_test {

namespace fs = std::filesystem;
// The database, the settings and the registration request all use this one value, so both ends
// agree on the secret.
inline const std::string kSecret = "test-shared-secret";

class WebDbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Debug::ClearCapture();
        engine::Debug::loggerEnabled() = true;
        // The random suffix keeps runs apart, so one does not open or delete another's files.
        dir = fs::temp_directory_path() / ("accounts-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        engine::Application::persistentDataPath() = dir.string();
        platform::PlayerPrefs::Open(dir);
        std::string error;
        web = platform::webdb::WebDatabase::Open(dir, kSecret, "1.0", &error);
        ASSERT_TRUE(web) << error;
        ASSERT_TRUE(web->Start());
        RegisterAccountTypes();
        // Unloading first keeps settings changed by an earlier test from being handed out again.
        kv_GateholdDataBase::Unload();
        settings = kv_GateholdDataBase::Instance();
        ASSERT_NE(settings, nullptr);
        // The address is taken from the server only after Start has succeeded.
        settings->PhpHostPath = web->BaseUrl();
        settings->SecretKey = kSecret;
        kv_PortekWebRequest::AllowPlainHttpLoopback() = true;
    }
    void TearDown() override {
        // The engine goes first, while the server and settings its objects may use still exist.
        // The directory is removed last, after the database and preferences have let go of their
        // files.
        engine::Engine::Reset();
        web.reset();
        kv_GateholdDataBase::Unload();
        platform::PlayerPrefs::Close();
        engine::Application::persistentDataPath().clear();
        fs::remove_all(dir);
    }

    // A protocol request straight to the database's handler (no transport).
    platform::webdb::Reply Direct(const Portek::Request& r) {
        // Turns the request's script into the bare name the handler takes. The work is done on a
        // copy, so the shared settings keep pointing at the server for Fetch. The substr drops the
        // leading "/" and the last four characters: "/login.php" has 10, so 5 are kept from index
        // 1, giving "login".
        const std::string script = [&] {
            kv_GateholdDataBase copy = *settings;
            copy.PhpHostPath = "/";
            std::string url = copy.GetUrl(r.script);
            return url.substr(1, url.size() - 5);
        }();
        return web->Handle(script, r.method == platform::web::Method::Get ? "GET" : "POST", r.form, "127.0.0.1");
    }
    // Registers (active, no mail) and returns the login reply's record.
    void RegisterUser(const std::string& name, const std::string& password, const std::string& email = "none",
                      int coins = 1000) {
        Portek::Registration reg;
        reg.name = name;
        reg.nick = name + "Nick";
        reg.password = password;
        reg.email = email;
        reg.coins = coins;
        // The default "none" asks for no verification; any other address does.
        reg.verificationRequired = email != "none";
        reg.ip = "127.0.0.1";
        // A failure here leaves only this helper; the calling test records it and runs on.
        ASSERT_EQ(Direct(Portek::Register(reg, kSecret)).body, "success");
    }
    // Sends through the transport and pumps frames until the answer.
    PortekResult Fetch(const Portek::Request& r) {
        if (!holder) holder = engine::CreateGameObject("RequestHolder")->AddComponent<Holder>();
        kv_PortekWebRequest request(holder);
        // Empty until the callback has run, which tells "no answer yet" apart from a default
        // result.
        std::optional<PortekResult> got;
        request.Send(r, [&](const PortekResult& result) { got = result; });
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a timeout the caller gets a default result.
        EXPECT_TRUE(testsupport::StepUntil([&] { return got.has_value(); }));
        return got.value_or(PortekResult{});
    }
    // Steps until `done` (real-time bound).
    static bool Until(const std::function<bool()>& done, double seconds = 20.0) {
        return testsupport::StepUntil(done, seconds);
    }
    // The account client on a persistent object, signed in as `name`.
    kv_DataBase* SignedInClient(const std::string& name, const std::string& password) {
        auto* db = engine::CreateGameObject("DataBase")->AddComponent<kv_DataBase>();
        const PortekResult r = Fetch(Portek::Login(name, password));
        LoginUserInfo info;
        std::string error;
        EXPECT_TRUE(Portek::ReadLoginReply(r.WWW.body, info, error)) << error;
        // The client does not send the login itself: the reply fetched above is read into info and
        // handed to it.
        db->OnLogin(info, password);
        return db;
    }

    // An empty component, there only so that requests have an object to be tied to.
    struct Holder : engine::Component {};
    fs::path dir;
    std::unique_ptr<platform::webdb::WebDatabase> web;
    // The settings and the holder are plain pointers to objects this fixture does not own.
    kv_GateholdDataBase* settings = nullptr;
    Holder* holder = nullptr;
};

} // namespace accounts_test
