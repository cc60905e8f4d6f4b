// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a synthetic comic collection as an exchange file: one line per
// record, 31 values, CR LF line ends, every text quoted, the header record
// first. The same arguments always give the same bytes, on any machine: the
// random numbers come from a generator of our own, not from <random>'s
// distributions, whose results differ between standard libraries.
//
//   gen-collection --records 100000 --seed 7 > big.csv
//   gen-collection --records 500 --encoding cp1252 --flagged 0.1 -o old.csv

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed through data() by both fputs and fprintf, so it must stay a null-terminated literal. The
// defaults it names are set again by hand at the top of main and have to be changed in both
// places.
constexpr std::string_view usage =
    "usage: gen-collection [--records N] [--seed S] [--flagged F] [--story-words W]\n"
    "                      [--encoding utf-8|cp1252] [--no-header] [-o FILE]\n"
    "\n"
    "Writes a synthetic comic collection as an exchange file (31 values a line,\n"
    "CR LF, every text quoted) to FILE or the standard output. The first line is\n"
    "the header record (blank texts, zero amounts, stamps only) unless --no-header.\n"
    "\n"
    "  --records N       entries after the header record (default 100)\n"
    "  --seed S          seed of the random choices (default 1)\n"
    "  --flagged F       fraction of entries written with the deletion flag set (0)\n"
    "  --story-words W   most words in a story text (default 60)\n"
    "  --encoding E      utf-8 (default) or cp1252, the Windows code page\n";

// SplitMix64: small, fast and fully specified.
class Random
{
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // Each call moves the state on by one fixed step and mixes a copy of it. The unsigned
    // arithmetic is meant to wrap modulo 2^64, so every platform gets the same sequence, and a
    // seed of 0 works like any other.
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A number in [0, bound).
    std::uint64_t below(std::uint64_t bound) { return bound == 0 ? 0 : next() % bound; }
    // Both ends are included: between(1, 12) takes below(12), which is 0 to 11, and adds 1. Needs
    // low <= high; with the two equal it still uses up one random number.
    std::int64_t between(std::int64_t low, std::int64_t high)
    {
        return low + std::int64_t(below(std::uint64_t(high - low + 1)));
    }
    // The top 53 bits fill a double's mantissa exactly, giving a value from 0 up to but not
    // including 1. So p = 0 is never true and p = 1 always is, and a number is drawn in either
    // case.
    bool chance(double p) { return double(next() >> 11) * 0x1.0p-53 < p; }
    template <std::size_t N> std::string_view pick(const std::array<std::string_view, N>& list)
    {
        return list[below(N)];
    }

private:
    std::uint64_t state_;
};

// Word lists; some words carry letters outside ASCII that Windows-1252 holds,
// among them the ones it places in 0x80-0x9F (the euro sign, curly quotes,
// the en dash).
constexpr std::array<std::string_view, 40> words = {
    "amazing", "tales",   "cosmic", "weird",   "shadow",  "iron",    "star",   "green",
    "lantern", "night",   "crypt",  "worlds",  "jungle",  "knights", "sword",  "sorcery",
    "patrol",  "mystery", "doom",   "thunder", "fear",    "haunt",   "legion", "atomic",
    "savage",  "planet",  "silver", "rangers", "uncanny", "strange", "action", "journey",
    "café",    "über",    "señor",  "naïve",   "déjà vu", "heroes’", "€uro",   "–finale",
};
// In these lists the array size must match the number of texts: with too few, the rest are empty
// views that pick can return. Adding or reordering texts changes the output for a given seed. A
// new character outside ASCII must also be one that toWindows1252 can convert.
constexpr std::array<std::string_view, 8> categories = {
    "Golden Age", "Silver Age", "Bronze Age", "Modern", "Anthology", "Horror", "Western", "Manga",
};
// The blank last text makes some entries lack a publisher, which exercises the empty cases of the
// derived keys.
constexpr std::array<std::string_view, 10> publishers = {
    "Acme",   "Dell",    "Charlton", "Vertigo Hill",  "Gold Key",
    "Harvey", "Quality", "Fawcett",  "Éditions Lune", "",
};
constexpr std::array<std::string_view, 6> conditions = {
    "Mint", "Near Mint", "Very Fine", "Fine", "Good", "Poor",
};
constexpr std::array<std::string_view, 5> formats = {"Floppy", "Trade", "Digest", "Annual", ""};
constexpr std::array<std::string_view, 5> editions = {"1st print", "Variant", "Reprint",
                                                      "Facsimile", ""};
constexpr std::array<std::string_view, 8> people = {
    "Eisner", "Kirby", "Lee", "Ditko", "Weisinger", "O’Neil", "Brontë", "",
};

// Texts are built as UTF-8; widths count characters, as the record's do.
// The text cut to `width` characters, without trailing blanks.
std::string fit(std::string text, std::size_t width)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only first bytes are counted and the
        // cut never splits one. fit("café", 3) meets the first byte of é with n at 3 and leaves
        // "caf"; with width 4 the text stays whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == width) {
            text.resize(i);
            break;
        }
    }
    // Has to follow the cut, which can expose a blank: "iron star" cut to 5 is "iron ", stored as
    // "iron".
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string capitalised(std::string_view word)
{
    std::string out(word);
    // Only ASCII letters change. "café" becomes "Café", but "über" and "€uro" start with a byte
    // above 0x7F and stay as they are.
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    return out;
}

// Joins 1 to `most` picks with single blanks. One pick can itself hold a blank ("déjà vu"), so the
// result may show more words than were counted.
std::string phrase(Random& random, int most, bool capitals)
{
    const int count = int(random.between(1, most));
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        const std::string_view word = random.pick(words);
        out += capitals ? capitalised(word) : std::string(word);
    }
    return out;
}

// A long text of up to `most` words, now and then in several lines.
std::string story(Random& random, int most, std::size_t width)
{
    // Zero is allowed here, unlike in phrase, so some stories are empty, and all of them are when
    // `most` is 0.
    const int count = int(random.between(0, most));
    std::string out;
    for (int i = 0; i < count; ++i) {
        // About one gap in twenty is a CR LF. It ends up inside a quoted text, so one record can
        // cover several physical lines and a reader can't split the file on line ends alone.
        if (i > 0)
            out += random.chance(0.05) ? "\r\n" : " ";
        out += random.pick(words);
    }
    // The count is tested first, so an empty story stays empty and draws no further number. The
    // added text puts quotes and a comma into a value to exercise the reader's unquoting.
    if (count > 0 && random.chance(0.1))
        out += " (\"quoted\", with a comma)";
    return fit(out, width);
}

std::string amount(std::int64_t cents)
{
    char buffer[32];
    // The sign is written apart because whole units can be zero: -5 gives 0 units and 5 cents,
    // printed "-0.05", where the division alone would lose the minus. The padding to two digits
    // turns 705 into "7.05".
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld", cents < 0 ? "-" : "",
                  static_cast<long long>(std::llabs(cents) / 100),
                  static_cast<long long>(std::llabs(cents) % 100));
    return buffer;
}

// One record before formatting. Texts are UTF-8 whatever the output encoding, and the order of the
// fields here is not the order in the file, which Writer::line decides.
struct Entry
{
    std::string title, lenddate, category, artist, lentto, location, length, media, label, copydate,
        engineer, custom1, producer, custom2, condition, graphicfile, contents, rating, songs;
    // Both in cents, turned into decimal text by amount.
    std::int64_t buyprice = 0, value = 0;
    int deleted = 0;
    std::int32_t createdDate = 0, createdTime = 0, changedDate = 0, changedTime = 0;
};

// Today's stamps of a file made on 1 January 2000 at noon.
Entry header()
{
    Entry e;
    e.createdDate = e.changedDate = 72687;
    // Times count from 1 in hundredths of a second, so noon is half of 8'640'000 plus one. The
    // same scale bounds the times that entry draws.
    e.createdTime = e.changedTime = 4320001;
    return e;
}

// All values come from the one generator in sequence, so adding, dropping or moving a draw changes
// everything after it, in this entry and in all later ones.
Entry entry(Random& random, double flagged, int storyWords)
{
    Entry e;
    e.title = phrase(random, 3, true);
    if (random.chance(0.1))
        e.title += " #" + std::to_string(random.between(1, 999));
    if (random.chance(0.03))
        e.title += " 12\" Special";
    // Cut only after the number and the suffix are added, so the finished title keeps to 100
    // characters.
    e.title = fit(e.title, 100);
    if (random.chance(0.5))
        e.lenddate = std::to_string(random.between(1, 12)) + "/" +
                     std::to_string(random.between(1, 28)) + "/" +
                     std::to_string(random.between(1960, 2024));
    // The upper bound is in cents, so prices run from 0.01 to 500.00, and about one entry in five
    // has none.
    e.buyprice = random.chance(0.8) ? random.between(1, 50'000) : 0;
    e.category = random.chance(0.95) ? std::string(random.pick(categories)) : std::string();
    e.artist = std::string(random.pick(publishers));
    if (random.chance(0.2))
        e.lentto = "Shelf " + std::to_string(random.between(1, 40));
    e.location = fit(phrase(random, 2, true), 80);
    e.length = "#" + std::to_string(random.between(1, 700));
    e.media = std::string(random.pick(formats));
    e.value = random.chance(0.9) ? random.between(1, 9'999'999) : 0;
    e.label = std::string(random.pick(people));
    e.copydate =
        std::to_string(random.between(1, 12)) + "/" + std::to_string(random.between(1938, 2024));
    e.engineer = std::string(random.pick(people));
    // The picked name can be blank, leaving "Signed, "; Writer::text then drops the trailing
    // blank.
    if (random.chance(0.3))
        e.custom1 = "Signed, " + std::string(random.pick(people));
    e.producer = std::string(random.pick(people));
    if (random.chance(0.1))
        e.custom2 = fit(phrase(random, 6, false), 50);
    e.condition = std::string(random.pick(conditions));
    if (random.chance(0.3))
        e.graphicfile = "covers/cover-" + std::to_string(random.between(1, 500)) + ".png";
    // Most flagged entries get 1, about one in ten a value from 2 to 255, so a reader that tests
    // for exactly 1 shows up. A flagged entry draws more numbers than an unflagged one, so
    // changing the fraction also changes the values that follow.
    e.deleted = random.chance(flagged) ? (random.chance(0.9) ? 1 : int(random.between(2, 255))) : 0;
    e.createdDate = std::int32_t(random.between(72687, 81000));
    e.createdTime = std::int32_t(random.between(1, 8'640'000));
    // Counted from the creation date, so an entry is never changed on an earlier day than it was
    // created.
    e.changedDate = e.createdDate + std::int32_t(random.between(0, 400));
    e.changedTime = std::int32_t(random.between(1, 8'640'000));
    // Contents get half the word limit, rounded down: 30 words for the default 60, and none for a
    // limit of 1.
    e.contents = story(random, storyWords / 2, 3000);
    e.rating = std::string(random.pick(editions));
    e.songs = story(random, storyWords, 5000);
    return e;
}

// UTF-8 to Windows-1252 for the characters the lists above use.
std::string toWindows1252(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // The first byte gives the length of the sequence, and the mask keeps its payload bits.
        // For € (E2 82 AC) the length is 3 and the payload 2; two shifts by 6 then build 0x20AC.
        // The following bytes are read without a check, so the input must be whole UTF-8
        // characters.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        std::uint32_t code = c & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
        i += std::size_t(length);
        // The listed codes lie above 0xFF and need their own bytes. Letters such as é (0xE9) have
        // the same number in both sets and go through the default branch.
        switch (code) {
        case 0x20AC:
            out += '\x80';
            break;
        case 0x2013:
            out += '\x96';
            break;
        case 0x2019:
            out += '\x92';
            break;
        default:
            // Stops the program instead of writing a substitute, so a new word with an unsupported
            // character is noticed at once. Records written before it may already be in the
            // output.
            if (code > 0xFF) {
                std::fprintf(stderr, "gen-collection: U+%04X has no Windows-1252 byte\n",
                             unsigned(code));
                std::exit(2); // NOLINT(concurrency-mt-unsafe): the generator has one thread
            }
            out += char(code);
        }
    }
    return out;
}

// Formats a record into a buffer. Each value is appended with a comma after it, and line turns the
// last comma into the line end. Conversion to Windows-1252 happens only here, after all widths
// have been applied to UTF-8 characters.
class Writer
{
public:
    explicit Writer(bool windows1252) : windows1252_(windows1252) {}

    // The order of these calls is the file format: 31 values, matched by position alone. Moving or
    // dropping one shifts every value after it.
    void line(const Entry& e)
    {
        // GIVENTO, DATEGIVEN and LISTBYSTARS stay blank: the converters never copy them.
        for (const std::string* value : {&e.title, &e.lenddate})
            text(*value);
        number(amount(e.buyprice));
        text({});
        text({});
        for (const std::string* value :
             {&e.category, &e.artist, &e.lentto, &e.location, &e.length, &e.media})
            text(*value);
        number(amount(e.value));
        for (const std::string* value : {&e.label, &e.copydate, &e.engineer, &e.custom1,
                                         &e.producer, &e.custom2, &e.condition, &e.graphicfile})
            text(*value);
        for (const std::int64_t value :
             {std::int64_t(e.deleted), std::int64_t(e.createdDate), std::int64_t(e.createdTime),
              std::int64_t(e.changedDate), std::int64_t(e.changedTime)})
            number(std::to_string(value));
        // The artist key comes before the title key.
        text(artistKey(e));
        text(titleKey(e));
        number("0");
        for (const std::string* value : {&e.contents, &e.rating, &e.songs})
            text(*value);
        // Overwrites the comma left by the last value, so a line ends in CR LF without an empty
        // 32nd value.
        out_.back() = '\r';
        out_ += '\n';
    }
    const std::string& bytes() const { return out_; }

private:
    // The derived keys, made as saving an entry makes them.
    static std::string titleKey(const Entry& e)
    {
        // Blank only if both parts are, as in the header record. A title without a publisher still
        // gets its brackets, "Iron Tales ()", while artistKey is blank whenever the publisher is.
        // The cut to 50 characters can take off the closing bracket of a long title.
        if (e.title.empty() && e.artist.empty())
            return {};
        return fit(e.title + " (" + e.artist + ")", 50);
    }
    static std::string artistKey(const Entry& e)
    {
        return e.artist.empty() ? std::string() : fit(e.artist + " (" + e.title + ")", 80);
    }

    // As the record holds a text: without trailing blanks.
    void text(std::string_view value)
    {
        while (!value.empty() && value.back() == ' ')
            value.remove_suffix(1);
        out_ += '"';
        // Quotes are doubled after conversion, so 12" Special is written as "12"" Special". Commas
        // and line ends need no change inside the quotes.
        for (char c : windows1252_ ? toWindows1252(value) : std::string(value)) {
            if (c == '"')
                out_ += '"';
            out_ += c;
        }
        out_ += "\",";
    }
    // Written without quotes or conversion, so it must only get digits, a sign and a decimal
    // point.
    void number(std::string_view value)
    {
        out_ += value;
        out_ += ',';
    }

    bool windows1252_;
    std::string out_;
};

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "gen-collection: %s\n%s", why.c_str(), usage.data());
    std::exit(2); // NOLINT(concurrency-mt-unsafe): the generator has one thread
}

long long wholeNumber(const char* text, const char* option)
{
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // Refuses an empty text, trailing characters as in "12x", and negative numbers.
    if (end == text || *end != '\0' || value < 0)
        fail(std::string(option) + " takes a whole number of 0 or more");
    return value;
}

} // namespace

// Reads the options, then builds and writes one record at a time, so memory use doesn't grow with
// the record count. Returns 1 when the output can't be opened or written; bad arguments end in
// fail with status 2.
int main(int argc, char** argv)
{
    long long records = 100;
    std::uint64_t seed = 1;
    double flagged = 0;
    int storyWords = 60;
    bool windows1252 = false;
    bool withHeader = true;
    const char* output = nullptr;

    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "-h" || option == "--help") {
            std::fputs(usage.data(), stdout);
            return 0;
        }
        if (option == "--no-header") {
            withHeader = false;
            continue;
        }
        // Every option from here on takes a value, so the ones without must be handled above. An
        // unknown option in last place also lands here, hence the wording of the message.
        if (i + 1 >= argc)
            fail("unknown option or missing value: " + std::string(option));
        const char* value = argv[++i];
        if (option == "--records") {
            records = wholeNumber(value, "--records");
        } else if (option == "--seed") {
            seed = std::uint64_t(wholeNumber(value, "--seed"));
        } else if (option == "--story-words") {
            // Limited before the conversion to int, so a huge number becomes 2000 instead of
            // overflowing.
            storyWords = int(std::min(wholeNumber(value, "--story-words"), 2000LL));
        } else if (option == "--flagged") {
            char* end = nullptr;
            flagged = std::strtod(value, &end);
            // Written as a negated range test so that "nan", which strtod accepts, is refused too:
            // its comparisons are all false.
            if (end == value || *end != '\0' || !(flagged >= 0 && flagged <= 1))
                fail("--flagged takes a fraction from 0 to 1");
        } else if (option == "--encoding") {
            if (std::strcmp(value, "cp1252") == 0)
                windows1252 = true;
            else if (std::strcmp(value, "utf-8") != 0)
                fail("--encoding takes utf-8 or cp1252");
        } else if (option == "-o" || option == "--output") {
            output = value;
        } else {
            fail("unknown option: " + std::string(option));
        }
    }

    // Opened only after all arguments are checked, so a mistyped option doesn't empty an existing
    // file. Binary mode keeps the C library from changing the CR LF line ends.
    std::FILE* out = output ? std::fopen(output, "wb") : stdout;
    if (!out) {
        std::perror(output);
        return 1;
    }
    Random random(seed);
    bool written = true;
    auto write = [&](const Entry& e) {
        Writer line(windows1252);
        line.line(e);
        // Once a write fails, the flag stays false and later calls skip fwrite.
        written = written && std::fwrite(line.bytes().data(), 1, line.bytes().size(), out) ==
                                 line.bytes().size();
    };
    // The header draws no random numbers, so the entries are the same with and without it.
    if (withHeader)
        write(header());
    for (long long n = 0; n < records && written; ++n)
        write(entry(random, flagged, storyWords));
    // The flush stands before the && so that it runs even after a failure. It brings out errors,
    // such as a full disk, that buffering had held back; the close below follows the same pattern.
    written = std::fflush(out) == 0 && written;
    if (output)
        written = std::fclose(out) == 0 && written;
    if (!written) {
        std::perror(output ? output : "standard output");
        return 1;
    }
    return 0;
}
