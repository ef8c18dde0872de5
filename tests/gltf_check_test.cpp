// glTF's checks before the importer: bad base64 and forbidden strides, named where they are.
#include "meshio/gltf_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// One buffer of uri; views 0 (positions) and 1 (indices), view 0 with stride when one is
// given; accessor 0 reads view 0 as float VEC3, accessor 1 view 1 as uint16 SCALAR.
std::string gltfOf(const std::string& uri, const std::string& stride = "",
                   const std::string& type = "VEC3")
{
    // The lengths fit the accessors: 4 positions of 12 bytes fill the 48 of view 0, 12 indices of
    // 2 bytes the 24 of view 1, 72 in all. The URI's payload need not decode to 72 bytes:
    // "AAAAgD8A" gives 6 and is still expected to pass. An empty stride leaves byteStride out
    // altogether; any other is pasted in unquoted, so "14.5" and "-4" arrive as JSON numbers.
    return "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":72,\"uri\":\"" + uri +
           "\"}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":48" +
           (stride.empty() ? "" : ",\"byteStride\":" + stride) +
           "},{\"buffer\":0,\"byteOffset\":48,\"byteLength\":24}],\"accessors\":[{\"bufferView\":"
           "0,\"componentType\":5126,\"count\":4,\"type\":\"" +
           type +
           "\"},{\"bufferView\":1,\"componentType\":5123,\"count\":12,\"type\":"
           "\"SCALAR\"}]}";
}

// Character positions in the expected reasons count from 1 just after this prefix's comma, and
// after JSON unescaping: in "A\/A!" the backslash is not counted, so '!' is character 4.
const std::string base64 = "data:application/octet-stream;base64,";
} // namespace

TEST(GltfCheck, RefusesWhatTheFormatForbidsNamingWhere)
{
    // Some rows also fix which rule speaks first: strides 6 and 0 are both short of the 12 bytes a
    // float VEC3 takes, yet the reason names the multiple of 4 or the minimum. In base64, three
    // unpadded characters hold 18 bits, enough for 2 bytes, while a fifth leaves only 6 bits over;
    // once there is padding, the length must be a multiple of 4. The deeply nested row needs a
    // parser that neither runs out of stack nor loses the buffer that follows.
    const struct
    {
        const char* what;
        std::string json;
        const char* reason; // empty: accepted
    } cases[] = {
        {"a file's buffer", gltfOf("tetra.bin"), ""},
        {"base64, whole", gltfOf(base64 + "AAAAgD8A"), ""},
        {"base64, padded by one", gltfOf(base64 + "AAA="), ""},
        {"base64, padded by two", gltfOf(base64 + "AA=="), ""},
        {"base64, unpadded", gltfOf(base64 + "AAA"), ""},
        {"base64, an escaped slash", gltfOf(base64 + "ab\\/c"), ""},
        {"a data URI that is not base64", gltfOf("data:application/octet-stream,%00%01"), ""},
        {"strides 12 and 252", gltfOf("a.bin", "12"), ""},
        {"stride 252", gltfOf("a.bin", "252"), ""},
        {"stride 16 on a SCALAR", gltfOf("a.bin", "16", "SCALAR"), ""},
        {"not JSON: left to the importer", "{\"buffers\":[{\"uri\":", ""},
        {"nested 100,000 deep elsewhere",
         "{\"extras\":" + std::string(100000, '[') + std::string(100000, ']') +
             ",\"buffers\":[{\"uri\":\"" + base64 + "A!AA\"}]}",
         "buffer 0: its data URI is not valid base64 ('!' at character 2 of its data)"},
        {"escaped, then a character not base64", gltfOf(base64 + "A\\/A!"),
         "buffer 0: its data URI is not valid base64 ('!' at character 4 of its data)"},
        {"a character not base64", gltfOf(base64 + "AAAA*AAA"),
         "buffer 0: its data URI is not valid base64 ('*' at character 5 of its data)"},
        {"a byte not base64", gltfOf(base64 + "AA\xC3\xA9"),
         "buffer 0: its data URI is not valid base64 (byte 0xC3 at character 3 of its data)"},
        {"a space", gltfOf(base64 + "AA AA"),
         "buffer 0: its data URI is not valid base64 (byte 0x20 at character 3 of its data)"},
        {"the second buffer",
         "{\"buffers\":[{\"uri\":\"a.bin\"},{\"byteLength\":3,\"uri\":\"" + base64 + "AA.A\"}]}",
         "buffer 1: its data URI is not valid base64 ('.' at character 3 of its data)"},
        {"data after padding", gltfOf(base64 + "AA=A"),
         "buffer 0: its data URI is not valid base64 ('A' at character 4 of its data)"},
        {"three of padding", gltfOf(base64 + "A==="),
         "buffer 0: its data URI is not valid base64 ('=' at character 4 of its data)"},
        {"a length of no whole bytes", gltfOf(base64 + "AAAAA"),
         "buffer 0: its data URI is not valid base64 (its 5 characters make no whole bytes)"},
        {"padding short of 4", gltfOf(base64 + "AA="),
         "buffer 0: its data URI is not valid base64 (its 3 characters make no whole bytes)"},
        {"stride 4 on float VEC3", gltfOf("a.bin", "4"),
         "bufferView 0: byteStride 4 is less than the 12 bytes of accessor 0's elements"},
        {"stride 8 on float VEC3", gltfOf("a.bin", "8"),
         "bufferView 0: byteStride 8 is less than the 12 bytes of accessor 0's elements"},
        {"stride 32 on float MAT4", gltfOf("a.bin", "32", "MAT4"),
         "bufferView 0: byteStride 32 is less than the 64 bytes of accessor 0's elements"},
        {"stride 6", gltfOf("a.bin", "6"), "bufferView 0: byteStride 6 is not a multiple of 4"},
        {"stride 14.5", gltfOf("a.bin", "14.5"),
         "bufferView 0: byteStride 14.5 is not a multiple of 4"},
        {"stride 256", gltfOf("a.bin", "256"),
         "bufferView 0: byteStride 256 is over the 252 glTF allows"},
        {"stride 0", gltfOf("a.bin", "0"), "bufferView 0: byteStride 0 is under the 4 glTF allows"},
        {"stride -4", gltfOf("a.bin", "-4"),
         "bufferView 0: byteStride -4 is under the 4 glTF allows"},
    };
    for (const auto& c : cases)
    {
        // Fresh for each case, so an accepted one must leave it empty rather than show an earlier
        // refusal's text.
        std::string reason;
        // An empty expected reason stands for acceptance, so this one field gives both the return
        // value and the text.
        EXPECT_EQ(checkGltfJson(c.json, reason), *c.reason == '\0') << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
}

// A GLB's JSON chunk is checked as a .gltf's text is, after its lengths.
TEST(GltfCheck, GlbJsonChunkIsCheckedToo)
{
    auto glb = [](const std::string& json)
    {
        // The chunk is filled with spaces to a multiple of 4: 70 characters get 2 more. The outer
        // % 4 turns a fill of 4 into 0 when the length already fits.
        const std::string padded = json + std::string((4 - json.size() % 4) % 4, ' ');
        // Five 4-byte words make the 20 bytes ahead of the JSON, so 72 bytes of padded JSON give a
        // total length of 92 and a chunk length of 72.
        const std::uint32_t header[5] = {0x46546C67u, 2u, std::uint32_t(20 + padded.size()),
                                         std::uint32_t(padded.size()), 0x4E4F534Au};
        std::string bytes(sizeof header, '\0');
        std::memcpy(bytes.data(), header, sizeof header);
        return bytes + padded;
    };
    std::string reason;
    EXPECT_TRUE(checkGltf(glb(gltfOf("a.bin", "12")), reason)) << reason;
    EXPECT_FALSE(checkGltf(glb(gltfOf("a.bin", "4")), reason));
    EXPECT_EQ(reason,
              "bufferView 0: byteStride 4 is less than the 12 bytes of accessor 0's elements");
    // Emptied so that the text compared below can only come from the next call.
    reason.clear();
    // Plain JSON goes through the same entry point with no file name, so the bytes alone must tell
    // it from a GLB.
    EXPECT_FALSE(checkGltf(gltfOf(base64 + "A*"), reason));
    EXPECT_EQ(reason,
              "buffer 0: its data URI is not valid base64 ('*' at character 2 of its data)");
}
