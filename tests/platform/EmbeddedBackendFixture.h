#pragma once
// A fresh engine and an embedded back end in a temp directory, seeded from the test's own
// files, with a way to ask one call and wait (a bounded number of frames) for its answer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "engine/Engine.h"
#include "platform/backend/EmbeddedBackend.h"

namespace backend_test {

namespace fs = std::filesystem;
using namespace platform::backend;

// Runs SQL on a file through a connection of its own; false with SQLite's message logged.
inline bool RawExec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
    char* message = nullptr;
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    EXPECT_TRUE(ok) << sql << ": " << (message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EmbeddedBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        dir = fs::temp_directory_path() / ("backend-test-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir / "seed");
        std::ofstream(dir / "seed" / "title-data.json")
            << R"({"app_min_version_gp": "1.2", "kill_switch_data": {"services": []}, "vantel_enabled": "true"})";
        WriteSeeds();
        backend = EmbeddedBackend::Open(dir / "data", dir / "seed");
        ASSERT_TRUE(backend);
    }
    // Further seed files, written before the back end opens.
    virtual void WriteSeeds() {}
    void TearDown() override {
        backend.reset();
        fs::remove_all(dir);
    }
    void Reopen() {
        backend.reset();
        backend = EmbeddedBackend::Open(dir / "data", dir / "seed");
        ASSERT_TRUE(backend);
    }
    // Runs frames until the answer came (a bounded number of frames, not time).
    template <class R>
    struct Reply {
        std::optional<R> result;
        std::optional<BackendError> error;
    };
    template <class R, class Req, class F>
    Reply<R> Ask(F call, const Req& request) {
        Reply<R> reply;
        ((*backend).*call)(
            request, [&](const R& r) { reply.result = r; }, [&](const BackendError& e) { reply.error = e; });
        for (int i = 0; i < 3 && !reply.result && !reply.error; ++i) engine::Engine::Get().Step(1.f / 60.f);
        return reply;
    }
    LoginResult DeviceLogin(const std::string& device = "device-1") {
        auto r = Ask<LoginResult>(&EmbeddedBackend::LoginWithDeviceId, DeviceLoginRequest{device, true});
        EXPECT_TRUE(r.result);
        return r.result.value_or(LoginResult{});
    }

    fs::path dir;
    std::shared_ptr<EmbeddedBackend> backend;
};

} // namespace backend_test
