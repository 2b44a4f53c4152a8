// A check of a Vorbis setup header packet (the third header) for what Tremor accepts at open but
// cannot decode with.
//
// Tremor builds its decoding tables for the codebooks only at the first read. When a codebook's
// code lengths do not make a whole Huffman tree, that build fails half-way and leaves the tables
// zeroed; the next read or seek takes them as built, and a residue whose classbook is such a book
// divides by its dimension of 0. Tremor also divides by the dimension of a codebook with values
// when it builds one of lookup type 1, and when a type 0 residue decodes with one, without
// checking for 0 at open. The Ogg decoder runs this check on every link's setup header
// after Tremor has opened the file and refuses a stream that fails it, before any read.
//
// The parse follows the Vorbis I setup header as far as the residues: codebooks, time domain
// transforms, floors 0 and 1, residues. A pure function of the bytes; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

enum class VorbisSetupFault {
    None,              // every codebook makes a whole tree; every residue's classbook is usable
    NotSetupHeader,    // no packet type 5 and "vorbis" at the start
    Truncated,         // the packet ends before the last residue
    Malformed,         // a value the format does not allow (sync pattern, type numbers, lengths)
    IncompleteTree,    // a codebook's code lengths over- or under-fill its Huffman tree
    MissingClassbook,  // a residue names a classbook beyond the codebook count
    FlatClassbook,     // a residue's classbook has dimension 0
    FlatVectorBook,    // a codebook with values of dimension 0 that Tremor would divide by
};

VorbisSetupFault CheckVorbisSetup(const std::uint8_t* packet, std::size_t size);
