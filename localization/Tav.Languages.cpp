/*
 * Converts between two-letter language codes, TLanguageISO639 values and language names, all
 * through one constant table. A value is the index of its row, so going from a value to a code or
 * name is a plain index, while going from a code to a value is a search that returns the index
 * found. Free text and locale names are first cut to two characters and then take that same
 * search. Whatever is not recognised becomes ISO_xx, the first row, in both directions. Nothing
 * here changes after start-up, so the functions may be called in any order.
 */
#include "localization/Tav.Languages.h"

#include "platform/Locale.h"

namespace {

// The pointers lead to string literals, which live as long as the program, so rows own nothing and
// nothing is freed.
struct LanguageRow {
    // Needs at least two characters, because LanguageFromCode reads the first two without checking
    // the length. The rows use lower-case ASCII letters, and searches compare exactly, so a code
    // in capitals would not be found by its lower-case form.
    const char* Code;
    // Both names are UTF-8 and have to be converted as such.
    const char* EnglishName;
    const char* NativeName;
};

// One row per TLanguageISO639 value, in ordinal order. English names follow
// ISO 639; a native name is left empty where the pickers would rather show nothing.
constexpr LanguageRow LanguageTable[] = {
    {"xx", "No Language", "No Language"},
    {"aa", "Afar", "Qafaraf"},
    {"af", "Afrikaans", "Afrikaans"},
    {"ak", "Akan", "Akan"},
    {"an", "Aragonese", "aragonés"},
    {"as", "Assamese", "অসমীয়া"},
    {"av", "Avaric", "авар мацӀ"},
    {"ae", "Avestan", ""},
    {"ay", "Aymara", "aymar aru"},
    {"az", "Azerbaijani", "azərbaycan dili"},
    {"ba", "Bashkir", "башҡорт теле"},
    {"bm", "Bambara", "bamanankan"},
    {"bi", "Bislama", "Bislama"},
    {"bo", "Tibetan", "བོད་ཡིག"},
    {"br", "Breton", "brezhoneg"},
    {"ca", "Catalan", "català"},
    {"cs", "Czech", "čeština"},
    {"ce", "Chechen", "нохчийн мотт"},
    {"cu", "Church Slavic", ""},
    {"cv", "Chuvash", "чӑваш чӗлхи"},
    {"kw", "Cornish", "Kernewek"},
    {"co", "Corsican", "corsu"},
    {"cr", "Cree", ""},
    {"cy", "Welsh", "Cymraeg"},
    {"da", "Danish", "dansk"},
    {"de", "German", "Deutsch"},
    {"dv", "Divehi", "ދިވެހި"},
    {"dz", "Dzongkha", "རྫོང་ཁ"},
    {"eo", "Esperanto", "Esperanto"},
    {"et", "Estonian", "eesti"},
    {"eu", "Basque", "euskara"},
    {"fo", "Faroese", "føroyskt"},
    {"fj", "Fijian", "vosa Vakaviti"},
    {"fi", "Finnish", "suomi"},
    {"fr", "French", "Français"},
    {"fy", "Western Frisian", "Frysk"},
    {"ff", "Fulah", "Fulfulde"},
    {"gd", "Gaelic", "Gàidhlig"},
    {"ga", "Irish", "Gaeilge"},
    {"gl", "Galician", "galego"},
    {"gv", "Manx", "Gaelg"},
    {"gn", "Guarani", "Avañeʼẽ"},
    {"gu", "Gujarati", "ગુજરાતી"},
    {"ht", "Haitian", "Kreyòl ayisyen"},
    {"ha", "Hausa", "Hausa"},
    {"sh", "Serbo-Croatian", "srpskohrvatski"},
    {"hz", "Herero", "Otjiherero"},
    {"ho", "Hiri Motu", "Hiri Motu"},
    {"hr", "Croatian", "hrvatski"},
    {"hu", "Hungarian", "magyar"},
    {"ig", "Igbo", "Asụsụ Igbo"},
    {"io", "Ido", "Ido"},
    {"ii", "Sichuan Yi", "ꆈꌠꉙ"},
    {"iu", "Inuktitut", "ᐃᓄᒃᑎᑐᑦ"},
    {"ie", "Interlingue", "Interlingue"},
    {"ia", "Interlingua", "Interlingua"},
    {"id", "Indonesian", "Bahasa Indonesia"},
    {"ik", "Inupiaq", "Iñupiaq"},
    {"is", "Icelandic", "íslenska"},
    {"it", "Italian", "Italiano"},
    {"jv", "Javanese", "basa Jawa"},
    {"ja", "Japanese", "日本語"},
    {"kl", "Kalaallisut", "kalaallisut"},
    {"kn", "Kannada", "ಕನ್ನಡ"},
    {"ks", "Kashmiri", ""},
    {"kr", "Kanuri", ""},
    {"kk", "Kazakh", "қазақ тілі"},
    {"km", "Central Khmer", "ខ្មែរ"},
    {"ki", "Kikuyu", "Gĩkũyũ"},
    {"rw", "Kinyarwanda", "Ikinyarwanda"},
    {"ky", "Kirghiz", "кыргызча"},
    {"kv", "Komi", "коми кыв"},
    {"kg", "Kongo", "Kikongo"},
    {"ko", "Korean", "한국어"},
    {"kj", "Kuanyama", ""},
    {"ku", "Kurdish", "Kurdî"},
    {"lo", "Lao", "ພາສາລາວ"},
    {"la", "Latin", "latine"},
    {"lv", "Latvian", "latviešu"},
    {"li", "Limburgan", "Limburgs"},
    {"ln", "Lingala", "lingála"},
    {"lt", "Lithuanian", "lietuvių"},
    {"lb", "Luxembourgish", "Lëtzebuergesch"},
    {"lu", "Luba-Katanga", ""},
    {"lg", "Ganda", "Luganda"},
    {"mh", "Marshallese", ""},
    {"ml", "Malayalam", "മലയാളം"},
    {"mr", "Marathi", "मराठी"},
    {"mg", "Malagasy", "malagasy"},
    {"mt", "Maltese", "Malti"},
    {"mo", "Moldavian", "moldovenească"},
    {"mn", "Mongolian", "монгол хэл"},
    {"mi", "Maori", "te reo Māori"},
    {"ms", "Malay", "Bahasa Melayu"},
    {"my", "Burmese", "မြန်မာဘာသာ"},
    {"na", "Nauru", ""},
    {"nv", "Navajo", "Diné bizaad"},
    {"nr", "South Ndebele", "isiNdebele"},
    {"nd", "North Ndebele", "isiNdebele"},
    {"ng", "Ndonga", ""},
    {"ne", "Nepali", "नेपाली"},
    {"nl", "Dutch", "Nederlands"},
    {"nn", "Norwegian Nynorsk", "norsk nynorsk"},
    {"nb", "Norwegian Bokmål", "norsk bokmål"},
    {"no", "Norwegian", "norsk"},
    {"ny", "Chichewa", "Chichewa"},
    {"oc", "Occitan", "occitan"},
    {"oj", "Ojibwa", ""},
    {"or", "Oriya", "ଓଡ଼ିଆ"},
    {"om", "Oromo", "Afaan Oromoo"},
    {"os", "Ossetian", "ирон æвзаг"},
    {"pi", "Pali", ""},
    {"pl", "Polish", "polski"},
    {"pt", "Portuguese", "Português"},
    {"qu", "Quechua", "Runa Simi"},
    {"rm", "Romansh", "rumantsch"},
    {"ro", "Romanian", "Română"},
    {"rn", "Rundi", "Ikirundi"},
    {"ru", "Russian", "русский"},
    {"sg", "Sango", ""},
    {"sa", "Sanskrit", "संस्कृतम्"},
    {"si", "Sinhala", "සිංහල"},
    {"sk", "Slovak", "slovenčina"},
    {"sl", "Slovenian", "slovenščina"},
    {"se", "Northern Sami", "davvisámegiella"},
    {"sm", "Samoan", "Gagana Samoa"},
    {"sn", "Shona", "chiShona"},
    {"sd", "Sindhi", ""},
    {"so", "Somali", "Soomaali"},
    {"st", "Southern Sotho", "Sesotho"},
    {"es", "Spanish", "Español"},
    {"sq", "Albanian", "shqip"},
    {"sc", "Sardinian", "sardu"},
    {"sr", "Serbian", "српски"},
    {"ss", "Swati", "siSwati"},
    {"su", "Sundanese", "Basa Sunda"},
    {"sw", "Swahili", "Kiswahili"},
    {"sv", "Swedish", "svenska"},
    {"ty", "Tahitian", "reo Tahiti"},
    {"ta", "Tamil", "தமிழ்"},
    {"tt", "Tatar", "татар теле"},
    {"te", "Telugu", "తెలుగు"},
    {"tg", "Tajik", "тоҷикӣ"},
    {"tl", "Tagalog", "Tagalog"},
    {"th", "Thai", "ไทย"},
    {"ti", "Tigrinya", "ትግርኛ"},
    {"to", "Tonga", "lea faka-Tonga"},
    {"tn", "Tswana", "Setswana"},
    {"ts", "Tsonga", "Xitsonga"},
    {"tk", "Turkmen", "Türkmençe"},
    {"tr", "Turkish", "Türkçe"},
    {"tw", "Twi", "Twi"},
    {"ug", "Uighur", "ئۇيغۇرچە"},
    {"uk", "Ukrainian", "українська"},
    {"ur", "Urdu", "اردو"},
    {"uz", "Uzbek", "oʻzbekcha"},
    {"ve", "Venda", "Tshivenḓa"},
    {"vi", "Vietnamese", "Tiếng Việt"},
    {"vo", "Volapük", "Volapük"},
    {"wa", "Walloon", "walon"},
    {"wo", "Wolof", "Wolof"},
    {"xh", "Xhosa", "isiXhosa"},
    {"yi", "Yiddish", "ייִדיש"},
    {"za", "Zhuang", ""},
    {"zu", "Zulu", "isiZulu"},
    {"ab", "Abkhazian", "аԥсуа"},
    {"zh", "Mandarin", "普通话"},
    {"ps", "Pushto", "پښتو"},
    {"am", "Amharic", "አማርኛ"},
    {"ar", "Arabic", "العربية"},
    {"bg", "Bulgarian", "български"},
    {"cn", "Cantonese", "广州话 / 廣州話"},
    {"mk", "Macedonian", "македонски"},
    {"el", "Greek", "Ελληνικά"},
    {"fa", "Persian", "فارسی"},
    {"he", "Hebrew", "עברית"},
    {"hi", "Hindi", "हिन्दी"},
    {"hy", "Armenian", "Հայերեն"},
    {"en", "English", "English"},
    {"ee", "Ewe", "Eʋegbe"},
    {"ka", "Georgian", "ქართული"},
    {"pa", "Panjabi", "ਪੰਜਾਬੀ"},
    {"bn", "Bengali", "বাংলা"},
    {"bs", "Bosnian", "bosanski"},
    {"ch", "Chamorro", "Chamoru"},
    {"be", "Belarusian", "беларуская"},
    {"yo", "Yoruba", "Yorùbá"},
};
// Catches a missing or surplus row, but not two swapped ones: those still compile and give each
// language the other's code and names. A new language needs its row at the same position as its
// enum value.
static_assert(std::size(LanguageTable) == LanguageCount, "one table row per language");

const LanguageRow& Row(TLanguageISO639 language)
{
    // A value at or past LanguageCount gets the first row instead of reading behind the table, so
    // its code is "xx" and its name "No Language".
    return LanguageTable[language < LanguageCount ? language : ISO_xx];
}

} // namespace

// Keeps the first two UTF-16 units and ignores the rest: "en-US" becomes 'e', 'n'. The case is not
// changed, and the units are not checked to be letters.
ISO639_LanguageCode ISO639_LanguageCode::FromText(const QString& text)
{
    ISO639_LanguageCode code;
    // The second test stops at the end of a short text: "d" sets just Chars[0], and an empty text
    // sets nothing.
    for (int i = 0; i < 2 && i < text.size(); ++i)
        code.Chars[i] = text.at(i).unicode();
    return code;
}

QString ISO639_LanguageCode::ToString() const
{
    QString text;
    for (char16_t c : Chars) {
        // A zero unit ends the code, so a code with one character gives a text of one character
        // instead of one with a trailing null.
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

// Walks the table from row 0 and returns the index of the first row that matches: 'a', 'f' matches
// row 2, so the result is TLanguageISO639(2), Afrikaans. This relies on the rows standing in enum
// order.
TLanguageISO639 LanguageFromCode(const ISO639_LanguageCode& code)
{
    for (int i = 0; i < LanguageCount; ++i) {
        const char* rowCode = LanguageTable[i].Code;
        // Both units must match exactly, so 'E', 'N' finds nothing. Callers whose text may be in
        // capitals have to lower it first, as LanguageFromLocaleName does.
        if (code.Chars[0] == char16_t(rowCode[0]) && code.Chars[1] == char16_t(rowCode[1]))
            return TLanguageISO639(i);
    }
    // The code "xx" gives the same value through row 0, so a caller cannot tell it from an unknown
    // code.
    return ISO_xx;
}

// Longer texts are accepted by their first two characters: "english" gives English just as "en"
// does, while "English" gives ISO_xx because of its capital.
TLanguageISO639 LanguageFromText(const QString& text)
{
    return LanguageFromCode(ISO639_LanguageCode::FromText(text));
}

ISO639_LanguageCode LanguageCode(TLanguageISO639 language)
{
    // Row replaces an out-of-range value, so there is a code for any input, at worst "xx".
    return ISO639_LanguageCode::FromText(QLatin1String(Row(language).Code));
}

// The package reader builds entry names from this text and the manager's creation sets the default
// locale with it. Changing a code in the table therefore changes which entries are found.
QString LanguageCodeText(TLanguageISO639 language)
{
    return QLatin1String(Row(language).Code);
}

QString LanguageEnglishName(TLanguageISO639 language)
{
    // Latin-1 would garble names such as "Volapük", whose last vowel takes two bytes in the table.
    return QString::fromUtf8(Row(language).EnglishName);
}

// The result may be empty, as for "ae", so a caller that must show something needs another text,
// such as the English name.
QString LanguageNativeName(TLanguageISO639 language)
{
    return QString::fromUtf8(Row(language).NativeName);
}

TLanguageISO639 LanguageFromLocaleName(const QString& localeName)
{
    if (localeName.isEmpty())
        return ISO_xx;
    // "de-DE" and "DE" both give German. Lowering is needed because the table search is
    // case-sensitive; the region is cut off and plays no part.
    return LanguageFromText(localeName.left(2).toLower());
}

// Asks the platform anew on each call and keeps nothing. A locale whose code is not in the table
// gives ISO_xx, which GetLanguages never lists, so start-up then begins with the default language.
TLanguageISO639 SystemLanguage()
{
    return LanguageFromLocaleName(Platform::UserDefaultLocaleName());
}
