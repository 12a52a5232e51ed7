#pragma once
// Language identifiers: the two-letter codes the translation packages use, the
// enumeration of every language the programs know and the table of their
// English and native names.

#include <QString>

#include <array>
#include <cstdint>

// A language code is exactly two UTF-16 code units ("en"). Turning a text into
// a code keeps its first two characters and pads a shorter text with zeros;
// the letter case is kept, so "EN" is not the code of English.
struct ISO639_LanguageCode {
    std::array<char16_t, 2> Chars {};

    static ISO639_LanguageCode FromText(const QString& text);
    QString ToString() const; // without the zero padding

    bool operator==(const ISO639_LanguageCode&) const = default;
};

// Ordinals are stored in one byte and follow the table in Tav.Languages.cpp.
// ISO_xx means "no language" and doubles as "unknown code". "cn" (Cantonese)
// is the table's one code that is not an ISO 639-1 code.
// clang-format off
enum TLanguageISO639 : std::uint8_t {
    ISO_xx, ISO_aa, ISO_af, ISO_ak, ISO_an, ISO_as, ISO_av, ISO_ae, ISO_ay, ISO_az,
    ISO_ba, ISO_bm, ISO_bi, ISO_bo, ISO_br, ISO_ca, ISO_cs, ISO_ce, ISO_cu, ISO_cv,
    ISO_kw, ISO_co, ISO_cr, ISO_cy, ISO_da, ISO_de, ISO_dv, ISO_dz, ISO_eo, ISO_et,
    ISO_eu, ISO_fo, ISO_fj, ISO_fi, ISO_fr, ISO_fy, ISO_ff, ISO_gd, ISO_ga, ISO_gl,
    ISO_gv, ISO_gn, ISO_gu, ISO_ht, ISO_ha, ISO_sh, ISO_hz, ISO_ho, ISO_hr, ISO_hu,
    ISO_ig, ISO_io, ISO_ii, ISO_iu, ISO_ie, ISO_ia, ISO_id, ISO_ik, ISO_is, ISO_it,
    ISO_jv, ISO_ja, ISO_kl, ISO_kn, ISO_ks, ISO_kr, ISO_kk, ISO_km, ISO_ki, ISO_rw,
    ISO_ky, ISO_kv, ISO_kg, ISO_ko, ISO_kj, ISO_ku, ISO_lo, ISO_la, ISO_lv, ISO_li,
    ISO_ln, ISO_lt, ISO_lb, ISO_lu, ISO_lg, ISO_mh, ISO_ml, ISO_mr, ISO_mg, ISO_mt,
    ISO_mo, ISO_mn, ISO_mi, ISO_ms, ISO_my, ISO_na, ISO_nv, ISO_nr, ISO_nd, ISO_ng,
    ISO_ne, ISO_nl, ISO_nn, ISO_nb, ISO_no, ISO_ny, ISO_oc, ISO_oj, ISO_or, ISO_om,
    ISO_os, ISO_pi, ISO_pl, ISO_pt, ISO_qu, ISO_rm, ISO_ro, ISO_rn, ISO_ru, ISO_sg,
    ISO_sa, ISO_si, ISO_sk, ISO_sl, ISO_se, ISO_sm, ISO_sn, ISO_sd, ISO_so, ISO_st,
    ISO_es, ISO_sq, ISO_sc, ISO_sr, ISO_ss, ISO_su, ISO_sw, ISO_sv, ISO_ty, ISO_ta,
    ISO_tt, ISO_te, ISO_tg, ISO_tl, ISO_th, ISO_ti, ISO_to, ISO_tn, ISO_ts, ISO_tk,
    ISO_tr, ISO_tw, ISO_ug, ISO_uk, ISO_ur, ISO_uz, ISO_ve, ISO_vi, ISO_vo, ISO_wa,
    ISO_wo, ISO_xh, ISO_yi, ISO_za, ISO_zu, ISO_ab, ISO_zh, ISO_ps, ISO_am, ISO_ar,
    ISO_bg, ISO_cn, ISO_mk, ISO_el, ISO_fa, ISO_he, ISO_hi, ISO_hy, ISO_en, ISO_ee,
    ISO_ka, ISO_pa, ISO_bn, ISO_bs, ISO_ch, ISO_be, ISO_yo,
};
// clang-format on

inline constexpr int LanguageCount = ISO_yo + 1;

// The default language of both wizards and the fallback of every lookup.
inline constexpr TLanguageISO639 DefaultLanguage = ISO_en;

// The row of the first table entry whose code equals code exactly; ISO_xx when none does.
TLanguageISO639 LanguageFromCode(const ISO639_LanguageCode& code);
// The first two characters of text, as a code, looked up in the table.
TLanguageISO639 LanguageFromText(const QString& text);

ISO639_LanguageCode LanguageCode(TLanguageISO639 language);
QString LanguageCodeText(TLanguageISO639 language);
QString LanguageEnglishName(TLanguageISO639 language);
QString LanguageNativeName(TLanguageISO639 language); // what the language pickers show; may be empty

// The language of a locale name such as "ro_RO.UTF-8": its first two
// characters, lower-cased; ISO_xx for an empty name or an unknown code.
TLanguageISO639 LanguageFromLocaleName(const QString& localeName);

// The language of the user's default locale.
TLanguageISO639 SystemLanguage();
