#include "PosixLocale.h"

#include "StrftimePattern.h"

#include <algorithm>
#include <cstdlib>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <string_view>

namespace Platform {
namespace {

// The name the environment gives the LC_TIME category.
std::string_view TimeLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        if (const char* value = std::getenv(variable); value && value[0] != '\0')
            return value;
    }
    return "C";
}

bool IsCLocale(std::string_view name)
{
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

bool IsUtf8Codeset(std::string_view codeset) { return codeset == "UTF-8" || codeset == "utf8"; }

iconv_t NoDescriptor() { return reinterpret_cast<iconv_t>(-1); }

}  // namespace

Utf8Converter::Utf8Converter(const char* codeset)
    : identity_(IsUtf8Codeset(codeset)), descriptor_(identity_ ? NoDescriptor() : ::iconv_open("UTF-8", codeset))
{
}

Utf8Converter::~Utf8Converter()
{
    if (descriptor_ != NoDescriptor())
        ::iconv_close(descriptor_);
}

std::string Utf8Converter::operator()(const std::string& text) const
{
    if (identity_ || text.empty())
        return text;
    if (descriptor_ == NoDescriptor())
        return std::string();
    ::iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
    std::string out(4 * text.size() + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    if (::iconv(descriptor_, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1) ||
        ::iconv(descriptor_, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1))
        return std::string();
    out.resize(out.size() - toLeft);
    return out;
}

namespace {

// The LC_TIME locale, its items in UTF-8. It is opened for LC_CTYPE too,
// under the same name: that category says the codeset its texts are in.
class TimeLocale {
public:
    explicit TimeLocale(const std::string& name)
        : locale_(::newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(0))),
          toUtf8_(locale_ ? ::nl_langinfo_l(CODESET, locale_) : "UTF-8")
    {
    }
    ~TimeLocale()
    {
        if (locale_)
            ::freelocale(locale_);
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    explicit operator bool() const { return locale_ != static_cast<locale_t>(0); }
    std::string Item(nl_item item) const { return toUtf8_(::nl_langinfo_l(item, locale_)); }

private:
    locale_t locale_;
    Utf8Converter toUtf8_;
};

// The length of the well-formed UTF-8 sequence that starts at `at`: one to
// four bytes, no overlong form, no surrogate, nothing beyond U+10FFFF; 0 when
// the bytes there start none.
std::size_t SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u)
            return 0;
        point = (point << 6) | (byte(at + i) & 0x3Fu);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool wellFormed = point >= smallest[length] && !(point >= 0xD800 && point <= 0xDFFF) && point <= 0x10FFFF;
    return wellFormed ? length : 0;
}

}  // namespace

// Once the locale's texts are UTF-8, "exactly one character" means one code
// point: a single well-formed UTF-8 sequence of one to four bytes (so the
// "年" of "%Y年%m月%d日" is one character, three bytes). A text of two code
// points, or bytes that are no valid sequence, is not one character.
bool IsOneCharacter(std::string_view text) { return !text.empty() && SequenceLength(text, 0) == text.size(); }

// Counted in code points, so that a text of Cyrillic or CJK letters keeps as
// many letters as one of Latin ones, and a cut never leaves the first bytes
// of a letter behind, which would make the record invalid UTF-8.
std::string_view FirstCharacters(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken)
        at += std::max<std::size_t>(1, SequenceLength(text, at));
    return text.substr(0, at);
}

// So that the end of a long line shown in the listing never starts with the
// last bytes of a letter, which would show as replacement characters.
std::string_view FromCharacterStart(std::string_view text, std::size_t from)
{
    from = std::min(from, text.size());
    // Only the nearest byte before `from` that is no continuation byte can
    // begin a sequence reaching past it.
    for (std::size_t back = 1; back <= 3 && back <= from; ++back) {
        if ((static_cast<unsigned char>(text[from - back]) & 0xC0u) == 0x80u)
            continue;
        const std::size_t length = SequenceLength(text, from - back);
        if (length > back)
            from += length - back;
        break;
    }
    return text.substr(from);
}

LocaleDateSettings ReadLocaleDateSettings()
{
    LocaleDateSettings settings;
    if (IsCLocale(TimeLocaleName()))
        return settings;
    const TimeLocale locale{std::string(TimeLocaleName())};
    if (!locale)
        return settings;  // not installed: the C library falls back to C as well

    const std::string dateFormat = locale.Item(D_FMT);
    settings.dateSeparator = SeparatorOf(dateFormat);
    settings.timeSeparator = SeparatorOf(locale.Item(T_FMT));
    const std::string dateSeparator = settings.dateSeparator.empty() ? "/" : settings.dateSeparator;
    const std::string timeSeparator = settings.timeSeparator.empty() ? ":" : settings.timeSeparator;
    settings.shortDatePattern = DatePatternFromStrftime(dateFormat, dateSeparator, timeSeparator).pattern;
    // The C library has no long date format: the program's fallback stands.

    static constexpr nl_item shortMonths[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4, ABMON_5, ABMON_6,
                                              ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    static constexpr nl_item longMonths[] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6,
                                             MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    static constexpr nl_item shortDays[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
    static constexpr nl_item longDays[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    for (std::size_t i = 0; i < 12; ++i) {
        settings.shortMonthNames[i] = locale.Item(shortMonths[i]);
        settings.longMonthNames[i] = locale.Item(longMonths[i]);
    }
    for (std::size_t i = 0; i < 7; ++i) {
        settings.shortDayNames[i] = locale.Item(shortDays[i]);
        settings.longDayNames[i] = locale.Item(longDays[i]);
    }
    return settings;
}

}  // namespace Platform
