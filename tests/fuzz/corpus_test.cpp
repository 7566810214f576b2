// Replays the kept fuzz corpus of the reply splitter and the digest check.

#include "corpus_replay.h"
#include "fuzz_entries.h"

namespace {

using tamrisk::fuzz::OdtworzKorpus;

TEST(FuzzCorpus, RozbijOdpowiedz) { OdtworzKorpus("rozbij", tamrisk::fuzz::SprawdzRozbijOdpowiedz); }
TEST(FuzzCorpus, SprawdzMD5) { OdtworzKorpus("md5", tamrisk::fuzz::SprawdzSprawdzMD5); }

}  // namespace
