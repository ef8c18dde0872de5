// Reads a scene file: a bounded JSON reader, then each field checked against what a scene holds.
#include "scene/scene_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

namespace
{
// Turns the text of a scene file into a filled scene, or into a message about the first thing
// found wrong. Reader checks the syntax of the whole text and builds a tree of Json nodes;
// parseSceneFile and readObject then walk that tree and judge its meaning. Each object they read
// is wrapped in Fields, which has to be used in order: once for repeated names, take for the known
// names, rest for the unknown ones. The first fault stops the work, and false is handed up through
// each caller.
struct Json
{
    // Tells which member holds the value: flag, number, text, items, or keys with values.
    enum class Kind
    {
        null,
        boolean,
        number,
        string,
        array,
        object
    };
    // The reader relies on this default: a parsed null sets nothing else.
    Kind kind = Kind::null;
    bool flag = false;
    double number = 0.0;
    std::string text;
    std::vector<Json> items;
    // An object's fields: keys[k] names values[k]. Two vectors, as a pair would need Json whole.
    std::vector<std::string> keys;
    std::vector<Json> values;
    int line = 1;
};

// Recursive descent over the whole text; depth is bounded, so no file can exhaust the stack.
class Reader
{
  public:
    // Keeps only a view, so the text has to outlive the Reader. The Json tree copies its strings
    // and does not depend on the text afterwards.
    explicit Reader(std::string_view text) : s(text) {}

    // Parses one value and insists that nothing but white space follows it. The inner methods
    // leave their message in fault; the line number is put in front here, as the line the reader
    // had reached when it stopped.
    bool document(Json& out, std::string& reason)
    {
        skipSpace();
        if (!value(out, 0))
        {
            reason = "line " + std::to_string(line) + ": " + fault;
            return false;
        }
        skipSpace();
        if (at < s.size())
        {
            reason = "line " + std::to_string(line) + ": text after the scene's closing '}'";
            return false;
        }
        return true;
    }

  private:
    std::string_view s;
    std::size_t at = 0;
    // Counted in skipSpace alone, which is enough: a raw line break inside a string is refused, so
    // those in accepted text lie between tokens.
    int line = 1;
    std::string fault;

    // Returns false so that a caller can record the message and give up in one statement.
    bool fail(const std::string& why)
    {
        fault = why;
        return false;
    }

    void skipSpace()
    {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r'))
        {
            line += s[at] == '\n';
            at++;
        }
    }

    // Moves past w only on a full match; otherwise the position stays, so another word can be
    // tried at the same place. Near the end of the text substr gives a shorter piece, which simply
    // fails to match.
    bool word(std::string_view w)
    {
        if (s.substr(at, w.size()) != w)
        {
            return false;
        }
        at += w.size();
        return true;
    }

    // Chooses the parser from the first character. Expects white space to be skipped already and
    // leaves the position just after the value, so the caller looks for the comma or bracket.
    bool value(Json& out, int depth)
    {
        // The root is depth 0 and plain values count as a level too. In {"objects": [{"position":
        // [1, 2, 3]}]} the list is at 1, the object at 2, the position at 3 and its numbers at 4,
        // so a limit below 5 would refuse ordinary scenes.
        if (depth >= maxSceneDepth)
        {
            return fail("nested deeper than " + std::to_string(maxSceneDepth) + " levels");
        }
        out.line = line;
        if (at >= s.size())
        {
            return fail("the file ends where a value was expected");
        }
        const char c = s[at];
        if (c == '{')
        {
            return object(out, depth);
        }
        if (c == '[')
        {
            return array(out, depth);
        }
        if (c == '"')
        {
            out.kind = Json::Kind::string;
            return string(out.text);
        }
        if (word("true") || word("false"))
        {
            out.kind = Json::Kind::boolean;
            // The last letter but one tells the words apart: 'u' in "true", 's' in "false".
            out.flag = s[at - 2] == 'u';
            return true;
        }
        if (word("null"))
        {
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
        {
            out.kind = Json::Kind::number;
            return number(out.number);
        }
        // Bytes outside printable ASCII are shown as '?', which keeps the message readable
        // whatever the file holds.
        return fail(std::string("unexpected character '") + (c >= ' ' && c < 127 ? c : '?') + "'");
    }

    // Entered with the position on '{'. Only an object empty from the start may close without a
    // field: after a comma the loop demands another name, so {"a": 1,} is refused.
    bool object(Json& out, int depth)
    {
        out.kind = Json::Kind::object;
        at++;
        skipSpace();
        if (at < s.size() && s[at] == '}')
        {
            at++;
            return true;
        }
        for (;;)
        {
            skipSpace();
            if (at >= s.size() || s[at] != '"')
            {
                return fail("expected a field name in quotes");
            }
            std::string key;
            if (!string(key))
            {
                return false;
            }
            skipSpace();
            if (at >= s.size() || s[at] != ':')
            {
                return fail("expected ':' after \"" + key + "\"");
            }
            at++;
            skipSpace();
            out.keys.push_back(std::move(key));
            // The slot is added first and filled in place. The reference stays good during the
            // recursion, since nested values grow their own vectors and not this one.
            out.values.emplace_back();
            if (!value(out.values.back(), depth + 1))
            {
                return false;
            }
            skipSpace();
            if (at < s.size() && s[at] == ',')
            {
                at++;
                continue;
            }
            if (at < s.size() && s[at] == '}')
            {
                at++;
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    // Entered with the position on '['. After a comma another value must follow, so in [1,] the
    // ']' reaches value() and is refused there as an unexpected character.
    bool array(Json& out, int depth)
    {
        out.kind = Json::Kind::array;
        at++;
        skipSpace();
        if (at < s.size() && s[at] == ']')
        {
            at++;
            return true;
        }
        for (;;)
        {
            skipSpace();
            out.items.emplace_back();
            if (!value(out.items.back(), depth + 1))
            {
                return false;
            }
            skipSpace();
            if (at < s.size() && s[at] == ',')
            {
                at++;
                continue;
            }
            if (at < s.size() && s[at] == ']')
            {
                at++;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    // Writes a code point as 1 to 4 bytes: a lead byte that shows the length, then 6 bits in each
    // following byte. For example 0xe9 becomes c3 a9, and 0x20ac becomes e2 82 ac. Surrogates must
    // be refused or joined beforehand, as string() does.
    static void appendUtf8(std::string& out, unsigned long code)
    {
        if (code < 0x80)
        {
            out += char(code);
        }
        else if (code < 0x800)
        {
            out += char(0xc0 | (code >> 6));
            out += char(0x80 | (code & 0x3f));
        }
        else if (code < 0x10000)
        {
            out += char(0xe0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        }
        else
        {
            out += char(0xf0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3f));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        }
    }

    bool hex4(unsigned long& code)
    {
        // Checked once for all four digits, so the loop below can read without testing for the
        // end.
        if (at + 4 > s.size())
        {
            return fail("a \\u escape needs 4 hex digits");
        }
        code = 0;
        for (int k = 0; k < 4; k++)
        {
            const char h = s[at++];
            const int d = (h >= '0' && h <= '9')   ? h - '0'
                          : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                          : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                   : -1;
            if (d < 0)
            {
                return fail("a \\u escape needs 4 hex digits");
            }
            code = code * 16 + unsigned(d);
        }
        return true;
    }

    // A file name holds no NUL or control character: refused here, escaped or not, so no
    // later call sees a name cut short.
    bool string(std::string& out)
    {
        at++;
        for (;;)
        {
            if (at >= s.size())
            {
                return fail("a string is not closed");
            }
            if (out.size() > maxSceneString)
            {
                return fail("a string longer than " + std::to_string(maxSceneString) + " bytes");
            }
            // Unsigned, so the bytes of UTF-8 text from 0x80 up are not taken for negative values
            // and refused as control characters below.
            const unsigned char c = static_cast<unsigned char>(s[at++]);
            if (c == '"')
            {
                return true;
            }
            if (c < 0x20)
            {
                return fail("a control character inside a string");
            }
            if (c != '\\')
            {
                out += char(c);
                continue;
            }
            if (at >= s.size())
            {
                return fail("a string is not closed");
            }
            const char e = s[at++];
            if (e == '"' || e == '\\' || e == '/')
            {
                out += e;
                continue;
            }
            // \b, \f, \n, \r and \t are control characters, which no name here may hold.
            if (e != 'u')
            {
                return fail(std::string("the escape \\") + (e >= ' ' && e < 127 ? e : '?') +
                            " has no place in a file name");
            }
            unsigned long code;
            if (!hex4(code))
            {
                return false;
            }
            // Low surrogates are tested first: one met here has no high half before it, because a
            // valid pair is consumed whole by the next branch.
            if (code >= 0xdc00 && code < 0xe000)
            {
                return fail("a \\u escape of a lone low surrogate");
            }
            if (code >= 0xd800 && code < 0xdc00)
            {
                unsigned long low;
                // Evaluated left to right, so low is compared only after hex4 has set it. Whatever
                // fails, this message replaces the one from hex4.
                if (!word("\\u") || !hex4(low) || low < 0xdc00 || low >= 0xe000)
                {
                    return fail("a \\u escape of a high surrogate without its low one");
                }
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            }
            if (code < 0x20)
            {
                return fail("a control character inside a string");
            }
            appendUtf8(out, code);
        }
    }

    // JSON's grammar exactly (no '+', no leading zeros, no bare '.'), then strtod on the
    // checked characters alone.
    bool number(double& out)
    {
        const std::size_t start = at;
        // Moves past a run of digits and returns how many there were; 0 means a required digit is
        // missing.
        const auto digits = [&]
        {
            const std::size_t from = at;
            while (at < s.size() && s[at] >= '0' && s[at] <= '9')
            {
                at++;
            }
            return at - from;
        };
        if (s[at] == '-')
        {
            at++;
        }
        // A leading zero is taken alone. In "01" the 1 is then left over and caught by the check
        // after the exponent.
        if (at < s.size() && s[at] == '0')
        {
            at++;
        }
        else if (digits() == 0)
        {
            return fail("a malformed number");
        }
        if (at < s.size() && s[at] == '.')
        {
            at++;
            if (digits() == 0)
            {
                return fail("a malformed number");
            }
        }
        if (at < s.size() && (s[at] == 'e' || s[at] == 'E'))
        {
            at++;
            if (at < s.size() && (s[at] == '+' || s[at] == '-'))
            {
                at++;
            }
            if (digits() == 0)
            {
                return fail("a malformed number");
            }
        }
        // Catches what the grammar cannot continue with, such as "01" or "1.2.3". Other trailing
        // characters, as in "1a", are left for the caller, which finds no comma or bracket there.
        if (at < s.size() && ((s[at] >= '0' && s[at] <= '9') || s[at] == '.'))
        {
            return fail("a malformed number");
        }
        if (at - start > 64)
        {
            return fail("a number longer than 64 characters");
        }
        const std::string copy(s.substr(start, at - start));
        out = std::strtod(copy.c_str(), nullptr);
        // strtod gives infinity for a value such as 1e999. Refusing it here means the range checks
        // further on meet finite numbers only.
        if (!std::isfinite(out))
        {
            return fail("a number beyond the range of a double");
        }
        return true;
    }
};

// The fields of one JSON object, each read at most once; what is left unread is refused.
class Fields
{
  public:
    // Keeps a reference to the object, which must outlive this. The second argument goes in front
    // of each message, for example "object 2: ".
    Fields(const Json& object, std::string where) : o(object), place(std::move(where)) {}

    // Returns null when the field is absent, and otherwise marks it as known. A field given as
    // null is still present, so it reaches the caller's kind check instead of counting as left
    // out. The first match is enough once once() has passed.
    const Json* take(const char* name)
    {
        for (std::size_t k = 0; k < o.keys.size(); k++)
        {
            if (o.keys[k] == name)
            {
                taken.push_back(k);
                return &o.values[k];
            }
        }
        return nullptr;
    }

    // Checked before any field is read, so a repeated field is named as such.
    bool once(std::string& reason) const
    {
        // A set, not every pair: a file's worth of keys is checked in n log n.
        std::set<std::string_view> seen;
        for (const std::string& key : o.keys)
        {
            if (!seen.insert(key).second)
            {
                reason = place + key + ": given twice";
                return false;
            }
        }
        return true;
    }

    // The first field never taken.
    bool rest(std::string& reason) const
    {
        // Has to run after every take(), since a known field not yet taken would be reported as
        // unknown.
        for (std::size_t k = 0; k < o.keys.size(); k++)
        {
            bool used = false;
            for (std::size_t t : taken)
            {
                used = used || t == k;
            }
            if (!used)
            {
                reason = place + o.keys[k] + ": no such field";
                return false;
            }
        }
        return true;
    }

    std::string name(const char* field) const { return place + field + ": "; }

  private:
    const Json& o;
    std::string place;
    // Positions in keys, not names.
    std::vector<std::size_t> taken;
};

std::string shortNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Reads a list of exactly three numbers. The result is written only when all three have passed, so
// a failure leaves out as it was.
bool point(const Json& v, const std::string& where, Vec3& out, std::string& reason)
{
    if (v.kind != Json::Kind::array || v.items.size() != 3)
    {
        reason = where + "must be 3 numbers [x, y, z]";
        return false;
    }
    float xyz[3];
    for (int k = 0; k < 3; k++)
    {
        const Json& c = v.items[std::size_t(k)];
        // The range is tested on the double, before the narrowing to float.
        if (c.kind != Json::Kind::number || std::fabs(c.number) > double(sceneMaxCoordinate))
        {
            reason = where + "must be 3 numbers each within +-" + shortNumber(sceneMaxCoordinate);
            return false;
        }
        xyz[k] = float(c.number);
    }
    out = {xyz[0], xyz[1], xyz[2]};
    return true;
}

struct AxisName
{
    const char* name;
    UpAxis axis;
};
const AxisName axisNames[] = {{"x", UpAxis::x},     {"y", UpAxis::y},     {"z", UpAxis::z},
                              {"-x", UpAxis::negX}, {"-y", UpAxis::negY}, {"-z", UpAxis::negZ}};

// Fills one object of the scene. Only "mesh" is required; a missing optional field leaves the
// member at the default it came with. The index counts from 0 and serves the messages alone.
bool readObject(const Json& v, int index, SceneObject& out, std::string& reason)
{
    const std::string where = "object " + std::to_string(index) + ": ";
    if (v.kind != Json::Kind::object)
    {
        reason = where + "must be an object {\"mesh\": ...}";
        return false;
    }
    Fields f(v, where);
    if (!f.once(reason))
    {
        return false;
    }
    const Json* mesh = f.take("mesh");
    if (!mesh)
    {
        reason = f.name("mesh") + "missing";
        return false;
    }
    if (mesh->kind != Json::Kind::string || mesh->text.empty())
    {
        reason = f.name("mesh") + "must be a file name";
        return false;
    }
    out.mesh = mesh->text;
    if (const Json* p = f.take("position");
        p && !point(*p, f.name("position"), out.position, reason))
    {
        return false;
    }
    if (const Json* size = f.take("size"))
    {
        // Above 0 once stored as a float too: 1e-300 would be 0 there.
        if (size->kind != Json::Kind::number || !(float(size->number) > 0.0f) ||
            size->number > double(sceneMaxSize))
        {
            reason = f.name("size") + "must be a number above 0 and at most " +
                     shortNumber(sceneMaxSize);
            return false;
        }
        out.size = float(size->number);
    }
    if (const Json* turn = f.take("turn"))
    {
        // 36000 degrees is 100 full turns either way.
        if (turn->kind != Json::Kind::number || std::fabs(turn->number) > 36000.0)
        {
            reason = f.name("turn") + "must be a number of degrees within +-36000";
            return false;
        }
        out.turn = float(turn->number);
    }
    if (const Json* up = f.take("up"))
    {
        bool known = false;
        // The match is exact, so "X" is refused. The names in the table are distinct, so going on
        // after a match cannot change the axis.
        for (const AxisName& a : axisNames)
        {
            if (up->kind == Json::Kind::string && up->text == a.name)
            {
                out.up = a.axis;
                known = true;
            }
        }
        if (!known)
        {
            reason = f.name("up") + "must be one of \"x\", \"y\", \"z\", \"-x\", \"-y\", \"-z\"";
            return false;
        }
    }
    return f.rest(reason);
}
} // namespace

// Reads the objects, then the optional lights and camera, and last looks for unknown fields. On
// false the scene may be partly filled, so its contents count only when true is returned.
bool parseSceneFile(std::string_view text, SceneFile& scene, std::string& reason)
{
    // Clears whatever an earlier call left, so fields missing from this file take their defaults.
    scene = SceneFile();
    // Tested before parsing, so the size of the tree is bounded by the same limit.
    if (text.size() > std::size_t(maxSceneFileBytes))
    {
        reason = "larger than " + std::to_string(maxSceneFileBytes) + " bytes";
        return false;
    }
    // Must live to the end of the function: the Fields objects and the pointers from take() refer
    // into it.
    Json root;
    if (!Reader(text).document(root, reason))
    {
        return false;
    }
    if (root.kind != Json::Kind::object)
    {
        reason = "the scene must be one object {\"objects\": [...]}";
        return false;
    }
    Fields f(root, "");
    if (!f.once(reason))
    {
        return false;
    }
    const Json* objects = f.take("objects");
    if (!objects || objects->kind != Json::Kind::array || objects->items.empty() ||
        objects->items.size() > std::size_t(maxSceneObjects))
    {
        reason = "objects: must be a list of 1 to " + std::to_string(maxSceneObjects) + " objects";
        return false;
    }
    // Sized only after the count has been checked. Each new entry starts with the defaults that
    // readObject relies on.
    scene.objects.resize(objects->items.size());
    for (std::size_t k = 0; k < objects->items.size(); k++)
    {
        if (!readObject(objects->items[k], int(k), scene.objects[k], reason))
        {
            return false;
        }
    }
    // Lights may be left out, but an empty list is refused, so a file cannot ask for none by
    // writing [].
    if (const Json* lights = f.take("lights"))
    {
        if (lights->kind != Json::Kind::array || lights->items.empty() ||
            lights->items.size() > std::size_t(maxSceneLights))
        {
            reason = "lights: must be a list of 1 to " + std::to_string(maxSceneLights) + " points";
            return false;
        }
        scene.lights.resize(lights->items.size());
        for (std::size_t k = 0; k < lights->items.size(); k++)
        {
            if (!point(lights->items[k], "light " + std::to_string(k) + ": ", scene.lights[k],
                       reason))
            {
                return false;
            }
        }
    }
    if (const Json* camera = f.take("camera"))
    {
        if (camera->kind != Json::Kind::object)
        {
            reason = "camera: must be an object {\"eye\": [x, y, z], \"target\": [x, y, z]}";
            return false;
        }
        Fields c(*camera, "camera: ");
        if (!c.once(reason))
        {
            return false;
        }
        const Json* eye = c.take("eye");
        const Json* target = c.take("target");
        if (!eye || !target)
        {
            // With both missing, the eye is named first.
            reason = c.name(eye ? "target" : "eye") + "missing";
            return false;
        }
        if (!point(*eye, c.name("eye"), scene.camera.eye, reason) ||
            !point(*target, c.name("target"), scene.camera.target, reason) || !c.rest(reason))
        {
            return false;
        }
        const Vec3& e = scene.camera.eye;
        const Vec3& t = scene.camera.target;
        // Compared after the narrowing to float, so points that differ only beyond its precision
        // also count as one: 1.0 and 1.00000001 are equal here. Equal points would give no viewing
        // direction.
        if (e.x == t.x && e.y == t.y && e.z == t.z)
        {
            reason = "camera: the eye is at the target";
            return false;
        }
        // Set last, so it is true only for a camera that passed every check.
        scene.hasCamera = true;
    }
    return f.rest(reason);
}
