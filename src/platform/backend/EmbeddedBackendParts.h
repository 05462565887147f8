#pragma once
// What the embedded back end's source files share: the result of a call's work, the store
// failure as a call's error, and the tables each file adds to the database with their shape.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/AnswerQueue.h"
#include "platform/backend/EmbeddedBackend.h"
#include "platform/storage/Sqlite.h"

namespace platform::backend {

// A store failure, logged once, as a call's error.
BackendError StoreError(const std::string& why);
inline BackendError StoreError(const sqlite::Statement& st) { return StoreError(st.error()); }

// The result of doing a call's work: an error, or success with the result filled in.
struct EmbeddedBackend::Outcome {
    bool ok = true;
    BackendError error;
    static Outcome Ok() { return {}; }
    static Outcome Fail(ErrorCode code, std::string message) { return {false, {std::move(message), code, ""}}; }
    static Outcome Failed(const sqlite::Statement& st) { return {false, StoreError(st)}; }
};

// Counts the call, applies its fault switch, and queues `work` and its answer for a later frame.
template <class R>
void EmbeddedBackend::Answer(Call call, std::function<Outcome(R&)> work, ResultCallback<R> onResult,
                             ErrorCallback onError) {
    ++counts_[call];
    Fault fault;
    if (auto it = faults_.find(call); it != faults_.end()) fault = it->second;
    if (fault.mode == Fault::Mode::NeverAnswer) return;
    std::weak_ptr<EmbeddedBackend> self = weak_from_this();
    AnswerQueue::Get().Post([self, fault, work = std::move(work), onResult = std::move(onResult),
                             onError = std::move(onError)] {
        auto backend = self.lock();
        if (!backend) return;
        if (fault.mode == Fault::Mode::Fail) {
            if (onError) onError(BackendError{fault.message, fault.code, fault.details});
            return;
        }
        R result{};
        Outcome outcome = work(result);
        if (outcome.ok) {
            if (onResult) onResult(result);
        } else if (onError) {
            onError(outcome.error);
        }
    });
}

// A seed file's text, held to the data files' limits (size, nesting, JSON); none, logged, when
// it cannot be read.
std::optional<std::string> ReadSeedText(const std::filesystem::path& file);

// The columns the calls read and write, and each table's key, in key order. A table that
// exists with fewer columns or another key is of another shape: the file is not ours.
struct TableShape {
    const char* name;
    std::vector<std::string> columns;
    std::vector<std::string> key;
};

// The item economy's tables (EmbeddedBackendStore.cpp).
extern const char* const kStoreSchema;
const std::vector<TableShape>& StoreTables();
// The ad placements' and receipts' tables (EmbeddedBackendAds.cpp).
extern const char* const kRewardsSchema;
const std::vector<TableShape>& RewardsTables();

} // namespace platform::backend
