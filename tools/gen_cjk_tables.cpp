// Generates the constant tables of the common functions' text conversions from ICU:
//   - GB2312 -> BIG5 and BIG5 -> GB2312 cell tables (simplified <-> traditional correspondence),
//   - the pinyin syllable list and the GBK cell -> syllable index.
// Run once by hand (target regen_cjk_tables); the output is committed, so the program itself
// never needs ICU for these conversions.
//
// Usage: gen_cjk_tables <output folder>
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using icu::Transliterator;
using icu::UnicodeString;

namespace {

constexpr uint16_t kNone = 0x2020;  // "no counterpart": two blanks

struct Conv {
  UConverter* c = nullptr;
  explicit Conv(const char* name) {
    UErrorCode e = U_ZERO_ERROR;
    c = ucnv_open(name, &e);
    if (U_FAILURE(e)) {
      std::fprintf(stderr, "cannot open converter %s: %s\n", name, u_errorName(e));
      std::exit(2);
    }
    e = U_ZERO_ERROR;
    ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    e = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  }
  ~Conv() { ucnv_close(c); }

  // Two bytes -> one Unicode string; empty when the pair is not a character of the encoding.
  UnicodeString decode(uint8_t lead, uint8_t trail) {
    char in[2] = {char(lead), char(trail)};
    UChar out[8];
    UErrorCode e = U_ZERO_ERROR;
    ucnv_reset(c);
    int32_t n = ucnv_toUChars(c, out, 8, in, 2, &e);
    if (U_FAILURE(e) || n <= 0) return {};
    return UnicodeString(out, n);
  }

  // One character -> its two-byte code, 0 when it has none of exactly two bytes.
  uint16_t encode(const UnicodeString& s) {
    char out[16];
    UErrorCode e = U_ZERO_ERROR;
    ucnv_reset(c);
    int32_t n = ucnv_fromUChars(c, out, sizeof out, s.getBuffer(), s.length(), &e);
    if (U_FAILURE(e) || n != 2) return 0;
    return uint16_t((uint8_t(out[0]) << 8) | uint8_t(out[1]));
  }
};

std::unique_ptr<Transliterator> translit(const char* id) {
  UErrorCode e = U_ZERO_ERROR;
  std::unique_ptr<Transliterator> t(Transliterator::createInstance(id, UTRANS_FORWARD, e));
  if (U_FAILURE(e) || !t) {
    std::fprintf(stderr, "cannot create transliterator %s: %s\n", id, u_errorName(e));
    std::exit(2);
  }
  return t;
}

// Maps one character through a transliterator and an encoder; kNone when there is no code.
uint16_t mapCell(Conv& from, Conv& to, Transliterator& t, uint8_t lead, uint8_t trail) {
  UnicodeString u = from.decode(lead, trail);
  if (u.isEmpty()) return kNone;
  UnicodeString m = u;
  t.transliterate(m);
  if (uint16_t code = to.encode(m)) return code;
  if (m != u)  // the converted form has no code: fall back to the character itself
    if (uint16_t code = to.encode(u)) return code;
  return kNone;
}

void writeArray(std::ofstream& out, const char* decl, const std::vector<uint16_t>& v, bool hex) {
  out << decl << " = {\n";
  for (size_t i = 0; i < v.size(); ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, hex ? "0x%04X," : "%u,", unsigned(v[i]));
    out << buf << ((i % 16 == 15) ? "\n" : "");
  }
  out << "\n};\n\n";
}

bool isHan(const UnicodeString& u) {
  if (u.length() == 0) return false;
  UChar32 c = u.char32At(0);
  UErrorCode e = U_ZERO_ERROR;
  return uscript_getScript(c, &e) == USCRIPT_HAN;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 1;
  }
  const std::string dir = argv[1];

  Conv gb("GB2312"), big5("Big5"), gbk("GBK");
  auto toTrad = translit("Hans-Hant");
  auto toSimp = translit("Hant-Hans");

  // GB2312 rows A1..F7, cells A1..FE.
  std::vector<uint16_t> gbToBig5;
  for (int lead = 0xA1; lead <= 0xF7; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail)
      gbToBig5.push_back(mapCell(gb, big5, *toTrad, uint8_t(lead), uint8_t(trail)));
  // BIG5 rows A1..FE, cells 40..7E and A1..FE.
  std::vector<uint16_t> big5ToGb;
  for (int lead = 0xA1; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0x7E; ++trail)
      big5ToGb.push_back(mapCell(big5, gb, *toSimp, uint8_t(lead), uint8_t(trail)));
    for (int trail = 0xA1; trail <= 0xFE; ++trail)
      big5ToGb.push_back(mapCell(big5, gb, *toSimp, uint8_t(lead), uint8_t(trail)));
  }
  // The ideographic space has no counterpart in either direction.
  gbToBig5[0] = kNone;   // GB A1A1
  big5ToGb[0] = kNone;   // BIG5 A140

  // Pinyin: one reading per GBK cell (lead 81..FE, trail 40..FE).
  auto toLatin = translit("Han-Latin; Latin-ASCII; Lower");
  std::vector<std::string> readings;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      UnicodeString u = gbk.decode(uint8_t(lead), uint8_t(trail));
      std::string r;
      if (isHan(u)) {
        UnicodeString l = u;
        toLatin->transliterate(l);
        std::string s;
        l.toUTF8String(s);
        for (char ch : s)
          if (ch >= 'a' && ch <= 'z') r += ch;
          else if (ch != ' ') { r.clear(); break; }
        if (r.size() > 6) r.clear();
      }
      readings.push_back(r);
    }
  std::set<std::string> syllableSet;
  for (auto& r : readings)
    if (!r.empty()) syllableSet.insert(r);
  std::vector<std::string> syllables(syllableSet.begin(), syllableSet.end());
  std::map<std::string, uint16_t> number;
  for (size_t i = 0; i < syllables.size(); ++i) number[syllables[i]] = uint16_t(i + 1);
  std::vector<uint16_t> pyIndex;
  for (auto& r : readings) pyIndex.push_back(r.empty() ? 0 : number[r]);

  const char* header =
      "// Generated by tools/gen_cjk_tables from ICU's converters and transliterators.\n"
      "// Do not edit by hand; run the regen_cjk_tables target and commit the result.\n"
      "#include <cstdint>\n\n";

  {
    std::ofstream out(dir + "/GbBig5Data.cpp");
    out << header << "namespace cjk {\n\n";
    writeArray(out, "extern const uint16_t kGbToBig5[8178];\nconst uint16_t kGbToBig5[8178]", gbToBig5, true);
    writeArray(out, "extern const uint16_t kBig5ToGb[14758];\nconst uint16_t kBig5ToGb[14758]", big5ToGb, true);
    out << "}  // namespace cjk\n";
  }
  {
    std::ofstream out(dir + "/PinyinData.cpp");
    out << header << "namespace cjk {\n\n";
    out << "extern const int kPySyllableCount;\nconst int kPySyllableCount = " << syllables.size() << ";\n\n";
    out << "extern const char* const kPyMusicCode[];\n// Syllables numbered from 1: entry n of the index names kPyMusicCode[n - 1].\n"
           "const char* const kPyMusicCode[] = {\n";
    for (size_t i = 0; i < syllables.size(); ++i)
      out << "\"" << syllables[i] << "\"," << ((i % 12 == 11) ? "\n" : "");
    out << "\n};\n\n";
    writeArray(out, "extern const uint16_t kPyCodeIndex[24066];\nconst uint16_t kPyCodeIndex[24066]", pyIndex, false);
    out << "}  // namespace cjk\n";
  }
  size_t gbNone = 0, bigNone = 0, pyNone = 0;
  for (auto v : gbToBig5) gbNone += v == kNone;
  for (auto v : big5ToGb) bigNone += v == kNone;
  for (auto v : pyIndex) pyNone += v == 0;
  std::printf("GB->BIG5 %zu entries (%zu without counterpart), BIG5->GB %zu (%zu), "
              "%zu syllables, %zu GBK cells without reading\n",
              gbToBig5.size(), gbNone, big5ToGb.size(), bigNone, syllables.size(), pyNone);
  return 0;
}
