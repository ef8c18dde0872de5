// The PLY reader: its header's elements and properties, then the body as ASCII or binary.
#include "meshio/readers.h"
#include "meshio/text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace meshtext;

namespace
{
// -- PLY --

enum class PlyType
{
    i8,
    u8,
    i16,
    u16,
    i32,
    u32,
    f32,
    f64,
    none, // no list: a scalar property
};

// Each type has two spellings, such as "uchar" and "uint8". An unknown name returns false and
// leaves type as it was.
bool plyTypeOf(std::string_view name, PlyType& type)
{
    const std::pair<const char*, PlyType> names[] = {
        {"char", PlyType::i8},    {"int8", PlyType::i8},     {"uchar", PlyType::u8},
        {"uint8", PlyType::u8},   {"short", PlyType::i16},   {"int16", PlyType::i16},
        {"ushort", PlyType::u16}, {"uint16", PlyType::u16},  {"int", PlyType::i32},
        {"int32", PlyType::i32},  {"uint", PlyType::u32},    {"uint32", PlyType::u32},
        {"float", PlyType::f32},  {"float32", PlyType::f32}, {"double", PlyType::f64},
        {"float64", PlyType::f64}};
    for (const auto& [text, t] : names)
    {
        if (name == text)
        {
            type = t;
            return true;
        }
    }
    return false;
}

// The width of one value in a binary body, which decides how far PlyReader advances; ASCII values
// have no fixed width. The value none takes no bytes.
std::size_t plySize(PlyType type)
{
    switch (type)
    {
    case PlyType::i8:
    case PlyType::u8:
        return 1;
    case PlyType::i16:
    case PlyType::u16:
        return 2;
    case PlyType::i32:
    case PlyType::u32:
    case PlyType::f32:
        return 4;
    case PlyType::f64:
        return 8;
    case PlyType::none:
        break;
    }
    return 0;
}

// For a list, type is the type of its items and countType that of the number stored before them.
struct PlyProperty
{
    std::string name;
    PlyType type = PlyType::f32;
    PlyType countType = PlyType::none; // a list's count type; none for a scalar
};

// The properties stay in header order, which is also the order of their values in the body;
// parsePly finds a value's meaning by its index here.
struct PlyElement
{
    std::string name;
    long long count = 0;
    std::vector<PlyProperty> properties;
};

// Values in little are copied as they stand and those in big are reversed first, so both rely on a
// little-endian machine.
enum class PlyEncoding
{
    ascii,
    little,
    big,
};

// Reads the body's values one at a time, as text tokens or as binary numbers. ASCII items are
// lines: an item's values are read from its line alone, so a value too many or too few is
// found on the line that has it instead of shifting every value after it.
class PlyReader
{
  public:
    // The body is held as a view, so its bytes must outlive the reader. The firstLine argument is
    // the file's line number where the body starts, so that messages count from the top of the
    // file.
    PlyReader(std::string_view body, PlyEncoding encoding, int firstLine)
        : body_(body), encoding_(encoding), line_(firstLine)
    {
    }

    // Moves to the next item: in ASCII, past blank lines to the next line with a value.
    void startItem()
    {
        // In binary nothing may be skipped, because a byte equal to a space or a newline can be
        // part of a number.
        while (encoding_ == PlyEncoding::ascii && at_ < body_.size() &&
               (isSpace(body_[at_]) || body_[at_] == '\n'))
        {
            line_ += body_[at_] == '\n';
            at_++;
        }
        // Only startItem steps over newlines, so line_ stays on this line while the item's values
        // are read.
        itemLine_ = line_;
    }

    // True when nothing but blanks is left on the item's line (always, in binary).
    bool itemEnded()
    {
        while (encoding_ == PlyEncoding::ascii && at_ < body_.size() && isSpace(body_[at_]))
        {
            at_++;
        }
        // The end of the body also ends a line, so the last item needs no newline after it.
        return encoding_ != PlyEncoding::ascii || at_ == body_.size() || body_[at_] == '\n';
    }

    // True when the last value was missing because its item's line ended with more to come.
    bool lineEndedEarly() const { return missing_ && at_ < body_.size(); }

    // The line of the item begun last (ASCII).
    int itemLine() const { return itemLine_; }

    // A value of type as a double (exact for every integer type), false at the end or on a
    // malformed token.
    bool number(PlyType type, double& value)
    {
        if (encoding_ == PlyEncoding::ascii)
        {
            const std::string_view token = nextToken();
            if (type == PlyType::f32 || type == PlyType::f64)
            {
                return parseNumber(token, value);
            }
            long long integer = 0;
            if (!parseNumber(token, integer))
            {
                return false;
            }
            value = double(integer);
            return true;
        }
        const std::size_t size = plySize(type);
        // at_ never passes the body's end, so the subtraction cannot wrap. A value cut short is
        // refused without moving at_.
        if (body_.size() - at_ < size)
        {
            return false;
        }
        unsigned char bytes[8];
        std::memcpy(bytes, body_.data() + at_, size);
        at_ += size;
        if (encoding_ == PlyEncoding::big)
        {
            // The big-endian bytes 00 00 01 02 become 02 01 00 00, which a little-endian machine
            // reads as 258.
            std::reverse(bytes, bytes + size);
        }
        value = binaryValue(type, bytes);
        return true;
    }

    // A coordinate: the nearest float to the text, or the stored float itself.
    bool coordinate(PlyType type, float& value)
    {
        // The text goes straight to a float, since rounding to a double first and then to a float
        // can end on a neighbouring float.
        if (encoding_ == PlyEncoding::ascii && (type == PlyType::f32 || type == PlyType::f64))
        {
            bool tooLarge = false;
            return parseCoordinate(nextToken(), value, tooLarge);
        }
        // The four bytes are copied without passing through a double, so the stored bits are kept.
        if (encoding_ != PlyEncoding::ascii && type == PlyType::f32)
        {
            if (body_.size() - at_ < 4)
            {
                return false;
            }
            unsigned char bytes[4];
            std::memcpy(bytes, body_.data() + at_, 4);
            at_ += 4;
            if (encoding_ == PlyEncoding::big)
            {
                std::reverse(bytes, bytes + 4);
            }
            std::memcpy(&value, bytes, 4);
            return true;
        }
        // Integer types in either encoding, and binary doubles, are read by number and then
        // narrowed.
        double wide = 0.0;
        if (!number(type, wide))
        {
            return false;
        }
        value = float(wide);
        return true;
    }

    // Bytes not yet read, separators included in ASCII. parsePly uses it to bound a list's count
    // before looping over its items.
    std::size_t left() const { return body_.size() - at_; }

  private:
    // Expects the bytes in the machine's own order, already reversed by number when needed.
    // Copying with memcpy avoids reading a number through a pointer that may be misaligned for its
    // type.
    static double binaryValue(PlyType type, const unsigned char* b)
    {
        switch (type)
        {
        case PlyType::i8:
            // The cast restores the sign: byte 0xFF gives -1 here and 255 as u8.
            return double(std::int8_t(b[0]));
        case PlyType::u8:
            return double(b[0]);
        case PlyType::i16:
        {
            std::int16_t v;
            std::memcpy(&v, b, 2);
            return double(v);
        }
        case PlyType::u16:
        {
            std::uint16_t v;
            std::memcpy(&v, b, 2);
            return double(v);
        }
        case PlyType::i32:
        {
            std::int32_t v;
            std::memcpy(&v, b, 4);
            return double(v);
        }
        case PlyType::u32:
        {
            std::uint32_t v;
            std::memcpy(&v, b, 4);
            return double(v);
        }
        case PlyType::f32:
        {
            float v;
            std::memcpy(&v, b, 4);
            return double(v);
        }
        case PlyType::f64:
        {
            double v;
            std::memcpy(&v, b, 8);
            return v;
        }
        case PlyType::none:
            break;
        }
        return 0.0;
    }

    // The next token on the item's line; empty at the line's end.
    std::string_view nextToken()
    {
        while (at_ < body_.size() && isSpace(body_[at_]))
        {
            at_++;
        }
        const std::size_t start = at_;
        while (at_ < body_.size() && !isSpace(body_[at_]) && body_[at_] != '\n')
        {
            at_++;
        }
        // Tells an absent value from a malformed one, which lineEndedEarly needs. Binary reads
        // never come here, so the flag stays false for them.
        missing_ = at_ == start;
        return body_.substr(start, at_ - start);
    }

    std::string_view body_;
    PlyEncoding encoding_;
    std::size_t at_ = 0;
    int line_ = 1;
    int itemLine_ = 1;
    bool missing_ = false;
};

// The header up to end_header: its format and elements, and where the body starts.
bool readPlyHeader(std::string_view bytes, PlyEncoding& encoding, std::vector<PlyElement>& elements,
                   std::size_t& bodyStart, std::string& reason)
{
    std::size_t start = 0;
    int number = 0;
    bool formatSeen = false;
    while (start < bytes.size())
    {
        std::size_t end = bytes.find('\n', start);
        // A line without its newline is never parsed, not even end_header. A head cut in the
        // middle of a line therefore cannot yield a count with digits missing.
        if (end == std::string_view::npos)
        {
            break;
        }
        number++;
        const std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        // Tested line by line because the body after the header may be binary, so the bytes as a
        // whole need not be text.
        if (!isText(line, reason))
        {
            reason = atLine("not a PLY header: binary bytes", number);
            return false;
        }
        std::vector<std::string_view> t;
        splitTokens(line, t);
        if (number == 1)
        {
            if (t.size() != 1 || t[0] != "ply")
            {
                reason = "no PLY magic";
                return false;
            }
            continue;
        }
        if (t.empty() || t[0] == "comment" || t[0] == "obj_info")
        {
            continue;
        }
        if (t[0] == "end_header")
        {
            if (!formatSeen)
            {
                reason = "no format line in the PLY header";
                return false;
            }
            // start is already past the newline of end_header, so this is the first byte of the
            // body.
            bodyStart = start;
            return true;
        }
        // A second format line fails this test, matches no later one and is refused as a malformed
        // header.
        if (t[0] == "format" && t.size() >= 2 && !formatSeen)
        {
            formatSeen = true;
            if (t[1] == "ascii")
            {
                encoding = PlyEncoding::ascii;
            }
            else if (t[1] == "binary_little_endian")
            {
                encoding = PlyEncoding::little;
            }
            else if (t[1] == "binary_big_endian")
            {
                encoding = PlyEncoding::big;
            }
            else
            {
                reason = atLine("unknown PLY format", number);
                return false;
            }
            continue;
        }
        if (t[0] == "element" && t.size() == 3)
        {
            PlyElement element;
            element.name = std::string(t[1]);
            // The upper limit lets parsePly cast any index below the vertex count to int.
            if (!parseNumber(t[2], element.count) || element.count < 0 || element.count > INT32_MAX)
            {
                reason = atLine("malformed element count", number);
                return false;
            }
            elements.push_back(std::move(element));
            continue;
        }
        PlyProperty property;
        // A property belongs to the element declared last, so one before any element is malformed.
        // Three tokens make a scalar and five a list: "property list uchar int vertex_indices"
        // sets countType to u8 and type to i32, while a scalar leaves countType at none.
        if (t[0] == "property" && !elements.empty() &&
            ((t.size() == 3 && plyTypeOf(t[1], property.type)) ||
             (t.size() == 5 && t[1] == "list" && plyTypeOf(t[2], property.countType) &&
              plyTypeOf(t[3], property.type))))
        {
            property.name = std::string(t.back());
            elements.back().properties.push_back(std::move(property));
            continue;
        }
        reason = atLine("malformed PLY header", number);
        return false;
    }
    reason = "truncated: no end_header in the PLY header";
    return false;
}

// The fewest bytes an element's items can take, so a header that lies about its counts is
// refused before anything is reserved or read.
long double plyLeastBytes(const PlyElement& element, PlyEncoding encoding)
{
    // A list adds only its count, since it may be empty. A vertex of three floats needs at least
    // 12 bytes in binary and 6 in ASCII; a face with one uchar-counted list needs 1 and 2.
    std::size_t least = 0;
    for (const PlyProperty& p : element.properties)
    {
        // A text value is at least one character and a separator.
        least += encoding == PlyEncoding::ascii ? 2
                 : p.countType == PlyType::none ? plySize(p.type)
                                                : plySize(p.countType);
    }
    // An item without properties is still charged one byte, so the body's size limits how many
    // items parsePly loops over. The product is taken in long double, where large counts cannot
    // overflow an integer.
    return (long double)element.count * (long double)std::max<std::size_t>(least, 1);
}
} // namespace

bool parsePly(std::string_view bytes, RawPolygons& raw, std::string& reason)
{
    PlyEncoding encoding = PlyEncoding::ascii;
    std::vector<PlyElement> elements;
    std::size_t bodyStart = 0;
    if (!readPlyHeader(bytes, encoding, elements, bodyStart, reason))
    {
        return false;
    }
    const std::string_view body = bytes.substr(bodyStart);
    long double least = 0;
    for (const PlyElement& e : elements)
    {
        least += plyLeastBytes(e, encoding);
    }
    // The extra byte allows for a last ASCII value without a separator: "0 0 0" is 5 bytes while
    // three values are reckoned as 6.
    if (least > (long double)body.size() + 1)
    {
        reason = "truncated: the header's counts need more bytes than the file has";
        return false;
    }
    if (encoding == PlyEncoding::ascii && !isText(body, reason))
    {
        return false;
    }

    // Where x, y, z and the corner list sit in their elements.
    long long vertexCount = -1;
    // Found before any item is read, because the face element may be declared ahead of the vertex
    // element and its indices are checked against this count.
    for (const PlyElement& e : elements)
    {
        if (e.name == "vertex")
        {
            vertexCount = e.count;
        }
    }
    if (vertexCount < 0)
    {
        reason = "no vertex element";
        return false;
    }
    // Counting the header's newlines gives the body's first line: after a header of 10 lines it is
    // 11.
    PlyReader reader(body, encoding,
                     1 + int(std::count(bytes.begin(), bytes.begin() + bodyStart, '\n')));
    std::vector<int> corners;
    // Elements are read in header order, including those of no use to the mesh, because the next
    // element starts where the last value of this one ends.
    for (const PlyElement& e : elements)
    {
        const bool isVertex = e.name == "vertex";
        const bool isFace = e.name == "face";
        int axis[3] = {-1, -1, -1};
        int list = -1;
        for (int k = 0; k < int(e.properties.size()); k++)
        {
            const PlyProperty& p = e.properties[std::size_t(k)];
            for (int a = 0; a < 3; a++)
            {
                // Adding an empty string turns the character into a one-letter string to compare.
                // The three names may come in any order and among other properties; a list called
                // x does not count.
                if (isVertex && p.countType == PlyType::none && p.name == "xyz"[a] + std::string())
                {
                    axis[a] = k;
                }
            }
            // The first list serves as the corner list until one with a known name replaces it.
            // With "flags" followed by "vertex_indices", the second is used.
            if (isFace && p.countType != PlyType::none &&
                (p.name == "vertex_indices" || p.name == "vertex_index" || list < 0))
            {
                list = k;
            }
        }
        if (isVertex && (axis[0] < 0 || axis[1] < 0 || axis[2] < 0))
        {
            reason = "the vertex element has no x, y and z";
            return false;
        }
        if (isVertex)
        {
            // The check of the least bytes has already bounded this count by the body's size, so a
            // false header cannot ask for a huge reservation.
            raw.positions.reserve(std::size_t(e.count));
        }
        const char* what = isVertex ? " vertices" : isFace ? " faces" : " items";
        const std::string line = "a " + e.name + " line with too ";
        for (long long item = 0; item < e.count; item++)
        {
            Vec3 p;
            float* fields[3] = {&p.x, &p.y, &p.z};
            reader.startItem();
            // Every property is read, wanted or not, since reading is what moves the reader to the
            // next one.
            for (int k = 0; k < int(e.properties.size()); k++)
            {
                const PlyProperty& prop = e.properties[std::size_t(k)];
                bool ok = true;
                if (prop.countType == PlyType::none)
                {
                    // Maps the property to 0, 1 or 2 for x, y or z, or to -1 for a value to read
                    // and drop.
                    const int a = k == axis[0] ? 0 : k == axis[1] ? 1 : k == axis[2] ? 2 : -1;
                    double skipped = 0.0;
                    ok = a >= 0 ? reader.coordinate(prop.type, *fields[a])
                                : reader.number(prop.type, skipped);
                }
                else
                {
                    // The count must be whole, not negative and no larger than the bytes left
                    // allow, as each item takes at least one byte. NaN fails the first comparison.
                    // This also keeps the cast to long long below in range.
                    double n = 0.0;
                    ok = reader.number(prop.countType, n) && n >= 0.0 && n == std::floor(n) &&
                         n <= (double)reader.left() + 1.0;
                    // Only the chosen list touches corners; the items of other lists are read and
                    // dropped.
                    if (k == list)
                    {
                        corners.clear();
                    }
                    for (long long c = 0; ok && c < (long long)n; c++)
                    {
                        double index = 0.0;
                        ok = reader.number(prop.type, index);
                        if (ok && k == list)
                        {
                            // Indices stored as floats are accepted when whole: 2.0 passes and 2.5
                            // does not. NaN differs from its own floor and is refused too. With 8
                            // vertices the valid range is 0 to 7.
                            if (index != std::floor(index) || index < 0.0 ||
                                index >= double(vertexCount))
                            {
                                reason = "index out of range in face " + std::to_string(item);
                                return false;
                            }
                            corners.push_back(int(index));
                        }
                    }
                }
                if (!ok)
                {
                    // An ASCII line that ends too soon is named by its number. Running out at the
                    // very end of the body, a malformed token or any binary failure gives the
                    // number of items completed instead.
                    reason = reader.lineEndedEarly()
                                 ? atLine(line + "few values", reader.itemLine())
                                 : "truncated or malformed: " + std::to_string(item) + " of " +
                                       std::to_string(e.count) + what + " read";
                    return false;
                }
            }
            // Four values on a line for three properties are caught here, before the item is
            // stored. An element without properties reads nothing from its lines, so there is
            // nothing to compare.
            if (!e.properties.empty() && !reader.itemEnded())
            {
                reason = atLine(line + "many values", reader.itemLine());
                return false;
            }
            if (isVertex)
            {
                // Tested before the position is added, so raw receives only finite coordinates.
                if (!isFinite(p))
                {
                    reason = "a coordinate is not finite in vertex " + std::to_string(item);
                    return false;
                }
                raw.positions.push_back(p);
            }
            // A face element without a list property is read through but gives no polygons.
            if (isFace && list >= 0)
            {
                addRawFace(raw, corners);
            }
        }
    }
    return true;
}

// The line end right after "ply" is required, so a text that starts with "plywood" is not taken
// for a mesh.
Evidence recognisePly(std::string_view bytes, const std::string&)
{
    const std::string_view text = withoutBom(bytes);
    return text.substr(0, 4) == "ply\n" || text.substr(0, 5) == "ply\r\n" ? Evidence::certain
                                                                          : Evidence::none;
}

// Reads only the header, so head may be just the start of the file. It returns -1 when the header
// is malformed or does not end within head, and the reason is dropped.
long long declaredPlyPolygons(std::string_view head, long long fileBytes)
{
    if (head.compare(0, 4, "ply\n") != 0 && head.compare(0, 5, "ply\r\n") != 0)
    {
        return -1;
    }
    std::string reason;
    PlyEncoding encoding = PlyEncoding::ascii;
    std::vector<PlyElement> elements;
    std::size_t bodyStart = 0;
    if (!readPlyHeader(head, encoding, elements, bodyStart, reason))
    {
        return -1;
    }
    for (const PlyElement& e : elements)
    {
        if (e.name == "face")
        {
            // The least size of one face limits the declared count: an ASCII face with a single
            // list needs 2 bytes, so a file of 1000 bytes gives at most 500 even if its header
            // declares 4000. A count of zero uses 1 to avoid dividing by zero.
            const long double least = e.count > 0 ? plyLeastBytes(e, encoding) / e.count : 1;
            return std::min<long long>(e.count, (long long)(fileBytes / least));
        }
    }
    // A header without a face element gives the same answer as one that cannot be read.
    return -1;
}
