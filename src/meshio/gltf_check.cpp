// glTF before its importer: recognition, GLB's lengths, and what the format forbids.
#include "meshio/gltf_check.h"
#include "meshio/text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// Screens glTF input before it goes to an importer. Recognition looks only at the first bytes.
// checkGltf is the entry to the checks: it tells GLB from plain JSON, has checkGlb walk the chunk
// lengths, then gives the JSON to checkGltfJson. That makes one pass with JsonCursor, gathering
// buffers, views and accessors into vectors by their array index, and judges them only once the
// whole text has been read. A check returns false only after writing its reason, and JSON the
// cursor cannot follow passes.
Evidence recogniseGlb(std::string_view bytes, const std::string&)
{
    // substr shortens to what there is, so input of under four bytes compares unequal instead of
    // being read past its end.
    return bytes.substr(0, 4) == "glTF" ? Evidence::certain : Evidence::none;
}

Evidence recogniseGltf(std::string_view bytes, const std::string& extension)
{
    const std::string_view first = meshtext::firstTextToken(meshtext::withoutBom(bytes));
    // The token is tested for emptiness before its first character is read. Only that one
    // character is judged, so any JSON object gets the same answer, which is why it is no more
    // than likely.
    return !first.empty() && first[0] == '{' && extension != "obj" ? Evidence::likely
                                                                   : Evidence::none;
}

bool checkGlb(std::string_view bytes, std::string& reason)
{
    std::uint32_t header[3];
    if (bytes.size() < 20)
    {
        reason = "truncated: a GLB header is 12 bytes and a chunk's 8";
        return false;
    }
    // Copied rather than cast, since the bytes need not be aligned for 32-bit reads. The words are
    // magic, version and total length, little-endian in the file and used here in the host's
    // order.
    std::memcpy(header, bytes.data(), sizeof header);
    if (header[1] != 2)
    {
        reason = "GLB version " + std::to_string(header[1]) + ": only glTF 2.0 is read";
        return false;
    }
    // Only a length beyond the file is refused. Bytes after the stated length are tolerated, and
    // the walk below stops at the stated length, not at the file's.
    if (header[2] > bytes.size())
    {
        reason = "truncated: the GLB header says " + std::to_string(header[2]) +
                 " bytes, the file has " + std::to_string(bytes.size());
        return false;
    }
    std::size_t at = 12;
    // Each turn needs a whole 8-byte chunk header within the stated length; a tail shorter than
    // that is ignored.
    while (at + 8 <= header[2])
    {
        std::uint32_t chunk[2];
        std::memcpy(chunk, bytes.data() + at, sizeof chunk);
        // Subtracting avoids a sum that could overflow, and the loop's condition keeps the
        // difference from going below zero. With a length of 100 and the first chunk at 12, up to
        // 80 bytes of data fit.
        if (chunk[0] > header[2] - at - 8)
        {
            reason = "truncated: a GLB chunk of " + std::to_string(chunk[0]) +
                     " bytes runs past the file's end";
            return false;
        }
        // Widened before adding, so a length near the 32-bit maximum cannot wrap. Even an empty
        // chunk moves on by 8, so the walk ends.
        at += 8 + std::size_t(chunk[0]);
    }
    return true;
}

namespace
{
// A cursor over JSON that reads the few values the checks need and skips the rest, however
// deeply nested, without recursion. Anything it cannot follow ends the checks: the importer
// then judges the file as it stands.
class JsonCursor
{
  public:
    explicit JsonCursor(std::string_view text) : text_(text) {}

    // Consumes c if it is the next character past blanks. On a mismatch only the blanks are gone,
    // so a caller may try another character at the same place.
    bool take(char c)
    {
        blanks();
        if (at_ < text_.size() && text_[at_] == c)
        {
            at_++;
            return true;
        }
        return false;
    }

    // A string: a view of the text itself, or of storage where it holds escapes (\uXXXX is
    // kept as '?', a character neither a key read here nor base64 has).
    bool string(std::string_view& value, std::string& storage)
    {
        if (!take('"'))
        {
            return false;
        }
        const std::size_t start = at_;
        bool escaped = false;
        while (at_ < text_.size() && text_[at_] != '"')
        {
            escaped = escaped || text_[at_] == '\\';
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. This may step beyond the end of the text, hence the >= below.
            at_ += text_[at_] == '\\' ? 2 : 1;
        }
        if (at_ >= text_.size())
        {
            return false;
        }
        value = text_.substr(start, at_ - start);
        at_++;
        // Only a string with escapes is copied; a large buffer without them stays a view. The view
        // then points into storage, so it lasts only as long as storage is left unchanged.
        if (escaped)
        {
            storage.clear();
            for (std::size_t i = 0; i < value.size(); i++)
            {
                if (value[i] != '\\' || i + 1 == value.size())
                {
                    storage += value[i];
                    continue;
                }
                const char e = value[++i];
                // Escapes not named here yield the character itself, so AB\/C becomes AB/C, as
                // base64 written with escaped slashes needs.
                storage += e == 'u' ? '?' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
                i += e == 'u' ? 4 : 0;
            }
            value = storage;
        }
        return true;
    }

    bool number(double& value)
    {
        blanks();
        const std::size_t start = at_;
        // strchr also finds the terminating NUL of its list, so a NUL in the text has to be
        // excluded apart or it would count as part of the number.
        while (at_ < text_.size() && std::strchr("+-.0123456789eE", text_[at_]) != nullptr &&
               text_[at_] != '\0')
        {
            at_++;
        }
        return meshtext::parseNumber(text_.substr(start, at_ - start), value);
    }

    // Skips one value of any kind.
    bool skip()
    {
        blanks();
        if (at_ >= text_.size())
        {
            return false;
        }
        std::string_view ignored;
        std::string storage;
        if (text_[at_] == '"')
        {
            return string(ignored, storage);
        }
        if (text_[at_] != '{' && text_[at_] != '[')
        {
            const std::size_t start = at_;
            // A scalar such as true or 12 runs to the next delimiter and is not validated. A NUL
            // ends it too, since strchr matches one. Nothing before the delimiter, as in {"a":,},
            // is a failure.
            while (at_ < text_.size() && std::strchr(",}] \t\r\n", text_[at_]) == nullptr)
            {
                at_++;
            }
            return at_ > start;
        }
        // One counter serves braces and brackets alike, without checking that they pair up. For
        // [{"a":1}] it goes 1, 2, 1, 0 and stops there.
        long long depth = 0;
        while (at_ < text_.size())
        {
            const char c = text_[at_];
            // Strings are read whole so that brackets inside them do not count. string() has
            // already moved the cursor, hence the continue.
            if (c == '"')
            {
                if (!string(ignored, storage))
                {
                    return false;
                }
                continue;
            }
            depth += c == '{' || c == '[' ? 1 : c == '}' || c == ']' ? -1 : 0;
            at_++;
            if (depth == 0)
            {
                return true;
            }
        }
        return false;
    }

    // Reads an object, calling field(key) for each key with the cursor on its value, which
    // field must read or skip.
    template <typename Field> bool object(Field field)
    {
        if (!take('{'))
        {
            return false;
        }
        if (take('}'))
        {
            return true;
        }
        do
        {
            std::string_view key;
            std::string storage;
            // The order matters: key, colon, then the callback on the value. The key is passed as
            // its own copy. A repeated key calls field again, and a trailing comma fails because a
            // key must follow it.
            if (!string(key, storage) || !take(':') || !field(std::string(key)))
            {
                return false;
            }
        } while (take(','));
        return take('}');
    }

    // Reads an array of objects, calling field(index, key) for each key of each.
    template <typename Field> bool objects(Field field)
    {
        if (!take('['))
        {
            return false;
        }
        if (take(']'))
        {
            return true;
        }
        std::size_t index = 0;
        do
        {
            // The index counts every element, even an empty {}, so it matches the indices used
            // elsewhere in the JSON. An element that is not an object ends the reading.
            if (!object([&](const std::string& key) { return field(index, key); }))
            {
                return false;
            }
            index++;
        } while (take(','));
        return take(']');
    }

  private:
    void blanks()
    {
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr &&
               text_[at_] != '\0')
        {
            at_++;
        }
    }

    // Not owned: the text must outlive the cursor and the views string() takes from it.
    std::string_view text_;
    // The next unread character. A failed read leaves it where it stopped, so callers give up
    // instead of reading on.
    std::size_t at_ = 0;
};

// A buffer's URI: a view of the JSON itself, which may be as large as the file, or decoded
// from its escapes.
struct GltfBuffer
{
    // Valid only while escaped is false; otherwise it refers to storage that is gone after
    // parsing, and decoded holds the text.
    std::string_view uri;
    std::string decoded;
    bool escaped = false;
};

// hasStride tells a missing byteStride, which is allowed, from a written 0, which is refused.
struct GltfView
{
    bool hasStride = false;
    double stride = 0.0;
};

// Numbers stay doubles as the JSON gave them, so fractions and huge values can be judged before
// any conversion. The defaults mean no view and an unknown component type.
struct GltfAccessor
{
    double view = -1.0;
    double componentType = 0.0;
    std::string type;
};

// Grows the vector as needed, filling gaps with defaults, so an item that lacked the wanted field
// still keeps its index. The reference is good only until the next call that grows the same
// vector.
template <typename T> T& at(std::vector<T>& items, std::size_t index)
{
    if (items.size() <= index)
    {
        items.resize(index + 1);
    }
    return items[index];
}

// A JSON number as a reason shows it: 4, 4.5, 1e+300.
std::string numberText(double value)
{
    char text[32];
    // At most 17 characters come out, as in -1.234567891e-308, so the buffer suffices.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// A character of the data as the reason shows it: itself when printable, else its byte.
std::string shown(char c)
{
    const unsigned char u = (unsigned char)c;
    // A space is shown as byte 0x20, and control characters in hex too, which keeps the reason on
    // one line.
    if (u > 0x20 && u < 0x7F)
    {
        return std::string("'") + c + "'";
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "byte 0x%02X", u);
    return hex;
}

// The data of a base64 data: URI: RFC 4648's alphabet, '=' only as the last one or two, and a
// length that makes whole bytes. Empty when it is valid, else what is wrong.
std::string base64Fault(std::string_view data)
{
    std::size_t padding = 0;
    for (std::size_t i = 0; i < data.size(); i++)
    {
        const char c = data[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') || c == '+' || c == '/';
        // Once an '=' is seen, only one more may follow: a letter after it, or a third '=', is
        // reported at its position counted from 1.
        if ((alphabet && padding == 0) || (c == '=' && padding < 2))
        {
            padding += c == '=';
            continue;
        }
        return shown(c) + " at character " + std::to_string(i + 1) + " of its data";
    }
    // Four characters carry three bytes, so one left over carries none: 5 characters fail, while 2
    // or 3 without padding pass. With padding the total must be a multiple of 4, so QQ== passes
    // and QQ= does not.
    if ((data.size() - padding) % 4 == 1 || (padding > 0 && data.size() % 4 != 0))
    {
        return "its " + std::to_string(data.size()) + " characters make no whole bytes";
    }
    return "";
}

// Compares exactly, so 5126.5 matches nothing. An unknown type gives 0, which makes the element
// size 0 and lets any stride pass that comparison.
std::size_t componentBytes(double componentType)
{
    const std::pair<int, std::size_t> sizes[] = {{5120, 1}, {5121, 1}, {5122, 2},
                                                 {5123, 2}, {5125, 4}, {5126, 4}};
    for (const auto& [type, bytes] : sizes)
    {
        if (componentType == type)
        {
            return bytes;
        }
    }
    return 0;
}

std::size_t componentCount(const std::string& type)
{
    const std::pair<const char*, std::size_t> counts[] = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3},
                                                          {"VEC4", 4},   {"MAT2", 4}, {"MAT3", 9},
                                                          {"MAT4", 16}};
    for (const auto& [name, count] : counts)
    {
        if (type == name)
        {
            return count;
        }
    }
    return 0;
}
} // namespace

bool checkGltfJson(std::string_view json, std::string& reason)
{
    std::vector<GltfBuffer> buffers;
    std::vector<GltfView> views;
    std::vector<GltfAccessor> accessors;
    JsonCursor cursor(meshtext::withoutBom(json));
    const bool read = cursor.object(
        [&](const std::string& key)
        {
            std::string_view value;
            std::string storage;
            if (key == "buffers")
            {
                return cursor.objects(
                    [&](std::size_t i, const std::string& field)
                    {
                        if (field != "uri")
                        {
                            return cursor.skip();
                        }
                        const bool ok = cursor.string(value, storage);
                        GltfBuffer& b = at(buffers, i);
                        // string() hands back storage itself only when it decoded escapes, so
                        // equal pointers mean the text must be copied before storage is reused.
                        b.escaped = ok && value.data() == storage.data();
                        b.uri = value;
                        b.decoded = b.escaped ? storage : std::string();
                        return ok;
                    });
            }
            if (key == "bufferViews")
            {
                return cursor.objects(
                    [&](std::size_t i, const std::string& field)
                    {
                        if (field != "byteStride")
                        {
                            return cursor.skip();
                        }
                        at(views, i).hasStride = true;
                        return cursor.number(at(views, i).stride);
                    });
            }
            if (key == "accessors")
            {
                return cursor.objects(
                    [&](std::size_t i, const std::string& field)
                    {
                        GltfAccessor& a = at(accessors, i);
                        if (field == "bufferView")
                        {
                            return cursor.number(a.view);
                        }
                        if (field == "componentType")
                        {
                            return cursor.number(a.componentType);
                        }
                        if (field != "type")
                        {
                            return cursor.skip();
                        }
                        const bool ok = cursor.string(value, storage);
                        a.type = value;
                        return ok;
                    });
            }
            return cursor.skip();
        });
    // Whatever was gathered before the cursor lost its way is dropped, not judged.
    if (!read)
    {
        return true;
    }

    for (std::size_t i = 0; i < buffers.size(); i++)
    {
        // The view of decoded is taken only now, when the vector no longer grows and its strings
        // stay put.
        const std::string_view uri = buffers[i].escaped ? buffers[i].decoded : buffers[i].uri;
        const std::size_t comma = uri.find(',');
        // "data:" takes 5 characters and ";base64" 7, so a comma before 12 leaves no room for both
        // and would let the subtraction below run too low. The shortest match, "data:;base64,",
        // has its comma at 12. Other URIs are passed over.
        if (uri.substr(0, 5) != "data:" || comma == std::string_view::npos || comma < 12 ||
            uri.substr(comma - 7, 7) != ";base64")
        {
            continue;
        }
        const std::string fault = base64Fault(uri.substr(comma + 1));
        if (!fault.empty())
        {
            reason = "buffer " + std::to_string(i) + ": its data URI is not valid base64 (" +
                     fault + ")";
            return false;
        }
    }
    const auto strideName = [&](std::size_t i)
    { return "bufferView " + std::to_string(i) + ": byteStride " + numberText(views[i].stride); };
    for (std::size_t i = 0; i < views.size(); i++)
    {
        const double stride = views[i].stride;
        if (!views[i].hasStride)
        {
            continue;
        }
        // Negated so that a NaN would be refused as well.
        if (!(stride >= 4.0))
        {
            reason = strideName(i) + " is under the 4 glTF allows";
            return false;
        }
        if (stride > 252.0)
        {
            reason = strideName(i) + " is over the 252 glTF allows";
            return false;
        }
        // Catches fractions too: 4.5 rounds down to 4 and 6 to 4, both unequal, while 252 stays
        // 252.
        if (stride != std::floor(stride / 4.0) * 4.0)
        {
            reason = strideName(i) + " is not a multiple of 4";
            return false;
        }
    }
    for (std::size_t k = 0; k < accessors.size(); k++)
    {
        const GltfAccessor& a = accessors[k];
        const std::size_t element = componentBytes(a.componentType) * componentCount(a.type);
        // Must come before the cast to an index, which is undefined for a negative or oversized
        // double. views ends at the last view with a byteStride, so an index past it has no stride
        // to compare.
        if (!(a.view >= 0.0) || a.view >= double(views.size()) || a.view != std::floor(a.view))
        {
            continue;
        }
        const GltfView& view = views[std::size_t(a.view)];
        // A VEC3 of component type 5126 takes 3 times 4, 12 bytes: a stride of 8 is refused, 12 or
        // 16 pass. Without hasStride the default 0 would fail every known element.
        if (view.hasStride && view.stride < double(element))
        {
            reason = strideName(std::size_t(a.view)) + " is less than the " +
                     std::to_string(element) + " bytes of accessor " + std::to_string(k) +
                     "'s elements";
            return false;
        }
    }
    return true;
}

bool checkGltf(std::string_view bytes, std::string& reason)
{
    if (recogniseGlb(bytes, "") != Evidence::certain)
    {
        return checkGltfJson(bytes, reason);
    }
    if (!checkGlb(bytes, reason))
    {
        return false;
    }
    // The JSON is the first chunk, by its type "JSON"; checkGlb has seen 20 bytes at least.
    std::uint32_t chunk[2];
    std::memcpy(chunk, bytes.data() + 12, sizeof chunk);
    // A first chunk of another type passes unread. substr would throw if 20 lay past the end,
    // which checkGlb's minimum size rules out, and it cuts the count to the bytes present.
    return chunk[1] != 0x4E4F534Au || checkGltfJson(bytes.substr(20, chunk[0]), reason);
}
