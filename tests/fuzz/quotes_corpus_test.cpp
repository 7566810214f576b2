// Replays the kept corpus of the quotation archive fuzz targets.

#include "corpus_replay.h"
#include "fuzz_quotes_entries.h"

namespace {

using tamrisk::fuzz::OdtworzKorpus;

TEST(FuzzCorpusQuotes, ArchiveLines) { OdtworzKorpus("archive_lines", tamrisk::fuzz::SprawdzLinieArchiwum); }
TEST(FuzzCorpusQuotes, EntryNames) { OdtworzKorpus("entry_names", tamrisk::fuzz::SprawdzNazweWpisu); }

}  // namespace
