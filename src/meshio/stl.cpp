// The STL reader, ASCII or binary, each facet its own three positions.
#include "meshio/readers.h"
#include "meshio/text.h"

#include <cstdint>
#include <cstring>

using namespace meshtext;

namespace
{
// True when the bytes are a binary STL's size for the facet count they hold at 80.
bool sizeFitsBinary(std::string_view bytes)
{
    if (bytes.size() < 84)
    {
        return false;
    }
    std::uint32_t count;
    // The count follows an 80-byte header, and memcpy reads it whatever the buffer's alignment.
    // The size check above keeps the read in bounds.
    std::memcpy(&count, bytes.data() + 80, 4);
    // The product must be 64-bit: in 32 bits, 85899346 facets times 50 would wrap to 4 and seem to
    // fit a file of 88 bytes.
    return 84 + 50ull * count == bytes.size();
}

// The keywords of ASCII STL are case-insensitive: "SOLID" begins one as "solid" does.
bool beginsWithSolid(std::string_view bytes)
{
    std::string_view head = withoutBom(bytes);
    while (!head.empty() && (isSpace(head[0]) || head[0] == '\n'))
    {
        head.remove_prefix(1);
    }
    return equalsIgnoringCase(head.substr(0, 5), "solid");
}

// The size is asked first because a binary header may itself begin with "solid". Bytes of a size
// that does not fit still count as binary when they do not begin with solid, which leaves parseStl
// to tell a truncated binary file from some other text.
bool isBinaryStl(std::string_view bytes)
{
    return bytes.size() >= 84 && (sizeFitsBinary(bytes) || !beginsWithSolid(bytes));
}

bool containsIgnoringCase(std::string_view text, std::string_view word)
{
    // Adding to at, rather than subtracting from text.size(), keeps the unsigned bound from
    // wrapping when the word is longer than the text.
    for (std::size_t at = 0; at + word.size() <= text.size(); at++)
    {
        if (equalsIgnoringCase(text.substr(at, word.size()), word))
        {
            return true;
        }
    }
    return false;
}

// A text's tokens one at a time, each with its line, without holding them all.
class TokenStream
{
  public:
    // Reads the first token at once, so done() and peek() can be asked straight away. Tokens are
    // views into the text, which must outlive the stream.
    explicit TokenStream(std::string_view text) : text_(text) { next(); }

    bool done() const { return done_; }
    std::string_view peek() const { return token_; }
    // The current token's line; at the end, the last token's.
    int line() const { return tokenLine_; }

    void next()
    {
        while (at_ < text_.size() && (isSpace(text_[at_]) || text_[at_] == '\n'))
        {
            // A token stops before its line end, so the '\n' is counted by the call that skips it.
            // tokenLine_ changes only when a token is found, so trailing blank lines do not move
            // line().
            line_ += text_[at_] == '\n';
            at_++;
        }
        if (at_ == text_.size())
        {
            done_ = true;
            token_ = {};
            return;
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != '\n')
        {
            at_++;
        }
        token_ = text_.substr(start, at_ - start);
        tokenLine_ = line_;
    }

    // Drops the current token and the rest of its line.
    void skipLine()
    {
        const int line = tokenLine_;
        // The done_ test ends the loop on the text's last line, where tokenLine_ no longer
        // changes.
        while (!done_ && tokenLine_ == line)
        {
            next();
        }
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::string_view token_;
    int tokenLine_ = 1;
    bool done_ = false;
};
} // namespace

// On false, raw keeps the positions and facets appended before the failure.
bool parseStl(std::string_view bytes, RawPolygons& raw, std::string& reason)
{
    if (isBinaryStl(bytes))
    {
        // A text whose size fits no facet count is no binary STL: its "count" is four letters.
        std::string notText;
        // Only isText's verdict is used here: its reason is dropped, since bytes that are not text
        // go on to be read as binary.
        if (!sizeFitsBinary(bytes) && isText(withoutBom(bytes), notText))
        {
            reason = "not an STL: a text that does not begin with solid";
            return false;
        }
        std::uint32_t count;
        std::memcpy(&count, bytes.data() + 80, 4);
        // A file longer than its count needs is read up to the count and the rest ignored. For a
        // count of 10 in 254 bytes, (254 - 84) / 50 reports "3 of 10 facets".
        if (84 + 50ull * count > bytes.size())
        {
            reason = "truncated: " + std::to_string((bytes.size() - 84) / 50) + " of " +
                     std::to_string(count) + " facets";
            return false;
        }
        // Reserved only after the size check, so a damaged count cannot ask for more than the
        // file's own size warrants.
        raw.positions.reserve(3ull * count);
        std::vector<int> corners(3);
        for (std::uint32_t f = 0; f < count; f++)
        {
            // A facet is 50 bytes: a 12-byte normal, three vertices of 12 bytes each from offset
            // 12, and 2 last bytes. The normal and the last 2 are not read.
            const char* facet = bytes.data() + 84 + 50ull * f;
            for (int v = 0; v < 3; v++)
            {
                float xyz[3];
                std::memcpy(xyz, facet + 12 + 12 * v, 12);
                const Vec3 p{xyz[0], xyz[1], xyz[2]};
                if (!isFinite(p))
                {
                    reason = "a coordinate is not finite in facet " + std::to_string(f);
                    return false;
                }
                // Each vertex gets a new index even if its position was seen before, so facet 2
                // has corners 6, 7 and 8. Sharing positions is left to weldPolygons.
                corners[std::size_t(v)] = int(raw.positions.size());
                raw.positions.push_back(p);
            }
            addRawFace(raw, corners);
        }
        return true;
    }

    const std::string_view text = withoutBom(bytes);
    if (!isText(text, reason))
    {
        return false;
    }
    TokenStream t(text);
    if (t.done())
    {
        reason = "no STL solid";
        return false;
    }
    auto truncated = [&]
    {
        reason = atLine("truncated: no endsolid", t.line());
        return false;
    };
    auto expect = [&](const char* word)
    {
        if (t.done())
        {
            return truncated();
        }
        if (!equalsIgnoringCase(t.peek(), word))
        {
            reason = atLine((std::string("malformed STL: expected ") + word).c_str(), t.line());
            return false;
        }
        t.next();
        return true;
    };
    // Three numbers into xyz.
    auto numbers = [&](float* xyz)
    {
        // The stream advances only after a number is accepted, so a failure names the line of the
        // token that caused it.
        for (int k = 0; k < 3; k++, t.next())
        {
            if (t.done())
            {
                return truncated();
            }
            if (!coordinate(t.peek(), xyz[k], t.line(), reason))
            {
                return false;
            }
        }
        return true;
    };
    std::vector<int> corners;
    // One pass for each solid: a file may hold several in a row, and their facets all go into the
    // same raw.
    while (!t.done())
    {
        if (!equalsIgnoringCase(t.peek(), "solid"))
        {
            // The token is already known to differ, so this call only sets the reason and returns
            // false.
            return expect("solid");
        }
        // The solid's name, any words.
        t.skipLine();
        while (true)
        {
            // At the end of the text this test fails and expect("facet") below reports the missing
            // endsolid.
            if (!t.done() && equalsIgnoringCase(t.peek(), "endsolid"))
            {
                t.skipLine();
                break;
            }
            // Kept because the stream will have moved on to a later line by the time the vertices
            // are counted.
            const int facetLine = t.line();
            float normal[3];
            // The normal is parsed to step over it and then dropped, but it must still be three
            // finite numbers.
            if (!expect("facet") || !expect("normal") || !numbers(normal) || !expect("outer") ||
                !expect("loop"))
            {
                return false;
            }
            corners.clear();
            while (!t.done() && equalsIgnoringCase(t.peek(), "vertex"))
            {
                t.next();
                float xyz[3];
                if (!numbers(xyz))
                {
                    return false;
                }
                corners.push_back(int(raw.positions.size()));
                raw.positions.push_back({xyz[0], xyz[1], xyz[2]});
            }
            if (t.done())
            {
                return truncated();
            }
            // Vertices are gathered without a limit and counted here, before endloop is expected,
            // so a polygon of 4 is refused by its count.
            if (corners.size() != 3)
            {
                reason =
                    atLine(("a facet of " + std::to_string(corners.size()) + " vertices").c_str(),
                           facetLine);
                return false;
            }
            if (!expect("endloop") || !expect("endfacet"))
            {
                return false;
            }
            addRawFace(raw, corners);
        }
    }
    return true;
}

Evidence recogniseStl(std::string_view bytes, const std::string& extension)
{
    // A size that fits a facet count is weak evidence: a file named for a text format of
    // ours, or for glTF, is not taken for binary STL by its size alone.
    if (sizeFitsBinary(bytes) && extension != "obj" && extension != "off" && extension != "gltf" &&
        extension != "ply")
    {
        return Evidence::likely;
    }
    const std::string_view text = withoutBom(bytes);
    // Unlike beginsWithSolid, this needs "solid" as a whole word and passes over '#' lines. The
    // word "facet" is asked for too, as "solid" alone could open any prose.
    return equalsIgnoringCase(firstTextToken(text), "solid") && containsIgnoringCase(text, "facet")
               ? Evidence::likely
               : Evidence::none;
}

// Needs just the first 84 bytes, with the file's full size given apart. A count of 12 in a file of
// 684 bytes gives 84 + 600 = 684, so 12; -1 means the size does not fit or the head is too short.
long long declaredStlPolygons(std::string_view head, long long fileBytes)
{
    if (head.size() < 84)
    {
        return -1;
    }
    std::uint32_t facets = 0;
    std::memcpy(&facets, head.data() + 80, 4);
    return 84 + 50ll * facets == fileBytes ? (long long)facets : -1;
}
