#pragma once
// The prediction log: one text file, one line per saved prediction, oldest
// first. This module owns its place, its record format, the date text inside
// the records and the rules for appending and reading.
//
// Contract:
//  - Every operation opens and closes the file within the call and closes it
//    (releasing its lock) before an error leaves; a later call can always
//    open it again.
//  - AppendPrediction writes one record of one line. CR, LF and byte 26 in
//    any of its four fields (name, date text, question, answer) are stored
//    as spaces, so that a record never splits and never hides what follows;
//    every other byte is stored as given.
//  - AppendPrediction first cuts the file at the first byte 26 among its last
//    128 bytes, starts the record on a line of its own, writes it in 128-byte
//    pieces, and syncs it to the disk. A failed write cuts the file back to
//    where the record began (best effort).
//  - ReadPredictions delivers every line before the first byte 26 (or the end
//    of the file); only CR ends a line, an LF right after it belongs to it.
//    ReadPredictionChunks delivers the same lines as the bytes of each read
//    and the line ends in them, and holds none of them, so that a line of any
//    length costs no memory; ReadPredictions holds a line whole while it
//    joins it from several reads.
//  - When a read fails, the lines (and chunks) handed on before it stay
//    handed on, and the error leaves; a line whose end was not reached is
//    not ended.
// Not done here: nothing is parsed back into fields, rotated or rewritten,
// and nothing is retried.

#include "LineSplitter.h"

#include <functional>
#include <string>
#include <string_view>

namespace PredictionLog {

// Reads the date patterns, separators and names from the locale (once, at
// start); ReloadDateFormats reads the patterns and separators again.
void LoadDateSettings();
void ReloadDateFormats();

// Today's local date in the locale's short date pattern.
std::string CurrentDateText();

std::string WindowsDirectory();
std::string LogFilePath();
bool LogFileExists(const std::string& path);

// The record line without its line end:
// name, " ", date, " Question: ", question, " Answer: ", answer.
std::string PredictionRecord(std::string_view name, std::string_view dateText,
                             std::string_view question, std::string_view answer);

void AppendPrediction(std::string_view name, std::string_view dateText,
                      std::string_view question, std::string_view answer);

using LineConsumer = std::function<void(std::string_view line)>;
void ReadPredictions(const LineConsumer& consumer);

// Each read of the file as LineSplitter hands it on: its text and where
// lines end in it; one call for each read of 128 bytes.
using ChunkConsumer = LineSplitter::ChunkConsumer;
void ReadPredictionChunks(const ChunkConsumer& consumer);

}  // namespace PredictionLog
