/*
 * Translates a strftime date format into the log's pattern language and finds the separator that
 * such a format puts between its fields. Both entry points first spell out composites such as %D.
 * A Converter then walks the result once: directives become runs of pattern letters, and other
 * characters pass through as literals, quoted where the pattern language would read them as its
 * own. A quote can stay open across several literals, so it has to be closed before the next field
 * and at the end.
 */
#include "StrftimePattern.h"

#include "Platform.h"

#include <cctype>

namespace {

// The composite directives, spelt out.
std::string_view Composite(char directive)
{
    switch (directive) {
    case 'D': return "%m/%d/%y";
    case 'F': return "%Y-%m-%d";
    case 'T': return "%H:%M:%S";
    case 'R': return "%H:%M";
    case 'r': return "%I:%M:%S %p";
    default: return {};
    }
}

// One pass is enough, since no expansion contains another composite. "%%D" is copied as it stands,
// because its second '%' is consumed with the first and cannot start a directive. A flagged
// composite such as "%-D" is not expanded; Directive() then marks it inexact.
std::string Expanded(std::string_view format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && !Composite(format[i + 1]).empty()) {
            out += Composite(format[++i]);
            continue;
        }
        out += format[i];
        if (format[i] == '%' && i + 1 < format.size())
            out += format[++i];  // keep "%%" whole
    }
    return out;
}

// Good for one Run(), which moves the result out. The separators are views, so their text must
// outlive the converter.
class Converter {
public:
    Converter(std::string_view dateSeparator, std::string_view timeSeparator)
        : dateSeparator_(dateSeparator), timeSeparator_(timeSeparator)
    {
    }

    StrftimeConversion Run(std::string_view format)
    {
        for (std::size_t i = 0; i < format.size(); ++i) {
            // A '%' that ends the format has no directive letter and counts as a literal.
            if (format[i] != '%' || i + 1 == format.size()) {
                Literal(format[i]);
                continue;
            }
            char flag = 0;
            char c = format[++i];
            if ((c == '-' || c == '_' || c == '0' || c == '^' || c == '#') && i + 1 < format.size()) {
                flag = c;
                c = format[++i];
            }
            // The width is dropped: "%-5d" gives "d", marked inexact. The bound keeps a format
            // that ends in digits from being read past its end.
            while (std::isdigit(static_cast<unsigned char>(c)) && i + 1 < format.size()) {  // a field width
                result_.exact = false;
                c = format[++i];
            }
            if ((c == 'E' || c == 'O') && i + 1 < format.size()) {
                result_.exact = false;  // era or alternative digits
                c = format[++i];
            }
            Directive(flag, c);
        }
        CloseQuote();
        return std::move(result_);
    }

private:
    void Directive(char flag, char c)
    {
        const bool padded = flag != '-';
        if (flag == '_' || flag == '^' || flag == '#')
            result_.exact = false;
        switch (c) {
        case 'd': Field(padded ? "dd" : "d"); break;
        case 'e': Field("d"); result_.exact = false; break;
        case 'm': Field(padded ? "mm" : "m"); break;
        // The && keeps an earlier false from being overwritten by a later plain field.
        case 'y': Field("yy"); result_.exact = result_.exact && padded; break;
        case 'Y': Field("yyyy"); result_.exact = result_.exact && padded; break;
        case 'b':
        case 'h': Field("mmm"); break;
        case 'B': Field("mmmm"); break;
        case 'a': Field("ddd"); break;
        case 'A': Field("dddd"); break;
        case '%': Literal('%'); break;
        case 'n': Literal('\n'); break;
        case 't': Literal('\t'); break;
        // Nothing is written for it, so "%C%y" becomes "yy" and is marked inexact.
        default: result_.exact = false; break;  // a field the language has no word for
        }
    }

    void Field(std::string_view letters)
    {
        CloseQuote();
        result_.pattern += letters;
    }

    // Letters and the pattern's own punctuation go inside quotes; '/' and ':'
    // stay bare when they are the very separators they would stand for.
    void Literal(char c)
    {
        // ASCII letters only, whatever the C library's current locale: the
        // bytes of a UTF-8 character are never pattern letters.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool quoteNeeded = letter || c == '\'' || c == '"' || (c == '/' && dateSeparator_ != "/") ||
                                 (c == ':' && timeSeparator_ != ":");
        if (!quoteNeeded) {
            CloseQuote();
            result_.pattern += c;
            return;
        }
        // An apostrophe goes inside double quotes and everything else inside single ones, so a
        // quoted run never contains its own delimiter: o'c becomes 'o'"'"'c'. Neighbours of the
        // same kind share one run, as in "%d de %B", which gives dd 'de' mmmm.
        const char quote = c == '\'' ? '"' : '\'';
        if (openQuote_ != quote) {
            CloseQuote();
            result_.pattern += quote;
            openQuote_ = quote;
        }
        result_.pattern += c;
    }

    void CloseQuote()
    {
        if (openQuote_) {
            result_.pattern += openQuote_;
            openQuote_ = 0;
        }
    }

    std::string_view dateSeparator_, timeSeparator_;
    char openQuote_ = 0;
    StrftimeConversion result_;
};

}  // namespace

StrftimeConversion DatePatternFromStrftime(std::string_view format, std::string_view dateSeparator,
                                           std::string_view timeSeparator)
{
    return Converter(dateSeparator, timeSeparator).Run(Expanded(format));
}

std::string SeparatorOf(std::string_view format)
{
    const std::string expanded = Expanded(format);
    std::string between;
    bool afterField = false;
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        if (expanded[i] == '%' && i + 1 < expanded.size()) {
            // Skip flags, width and E/O modifiers to the conversion letter.
            ++i;
            while (i + 1 < expanded.size() && std::string_view("-_0^#EO123456789").find(expanded[i]) != std::string_view::npos)
                ++i;
            if (expanded[i] == '%') {
                between += '%';
                continue;
            }
            if (afterField)
                break;
            afterField = true;
            // Text before the first field is no separator.
            between.clear();
            continue;
        }
        if (afterField)
            between += expanded[i];
    }
    // A longer gap, such as the ". " in "%d. %m. %Y", yields an empty string.
    return Platform::IsOneCharacter(between) ? between : std::string();
}
