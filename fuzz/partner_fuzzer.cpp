// The partner service's bodies: an encrypted reply as received (the body record, its
// Base64 and padding, the session reply inside), and the plain credit reply.
#include "FuzzSupport.h"
#include "platform/security/Cipher.h"
#include "services/VantelAPIHelper.h"

namespace ps = Velqo::Framework::PlatformServices;
namespace sec = platform::security;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    static const bool keyed = [] {
        ps::VantelAPIConstant::appKey = sec::Base64Encode(sec::Bytes(32, 7));
        ps::VantelAPIConstant::appIv = sec::Base64Encode(sec::Bytes(16, 9));
        return true;
    }();
    (void)keyed;
    const std::string text = fuzz::Text(data, size);
    if (auto body = ps::EncryptedBodyModel::FromJson(text))
        if (auto plain = ps::AesEncryption::DecryptResponseString(body->data))
            ps::GeretateSessionTokenResponse::FromJson(*plain);
    ps::AesEncryption::DecryptResponseString(text);
    ps::GeretateSessionTokenResponse::FromJson(text);
    // The same text as the plain content of an encrypted reply.
    if (auto sealed = ps::AesEncryption::EncryptBodyString(text))
        if (auto plain = ps::AesEncryption::DecryptResponseString(*sealed))
            if (*plain != text) __builtin_trap();
    return 0;
}
