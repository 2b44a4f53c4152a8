// The skin XML library: parses a skin file into a tree it owns and answers the loader's few
// questions about it. One object lives as long as the player library; each createDocument
// replaces the tree parsed before.
//
// The file's bytes are decoded by the skin text rule (DecodeSkinText) before parsing, so the
// parser always sees UTF-16 text, whatever the file's XML declaration claims.
//
// UI thread only. Nothing throws: failures come back as a result, a status code other than
// kStatusOk and an error text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "skinfile/xml/CdomNode.h"

class CdomImplementation {
public:
    static constexpr int kStatusOk = 1000;
    static constexpr int kStatusParseError = 1001;
    static constexpr int kStatusFileError = 1002;
    static constexpr int kStatusOutOfMemory = 1003;
    static constexpr int kStatusNoDocument = 0;

    // Largest skin file read; anything longer is not a skin.
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    enum class Result {
        Ok,
        ParseError,    // the library's own error: bad XML, unreadable file (see the error text)
        OtherFailure,  // anything else (out of memory)
    };

    CdomImplementation();
    ~CdomImplementation();
    CdomImplementation(const CdomImplementation&) = delete;
    CdomImplementation& operator=(const CdomImplementation&) = delete;

    // Reads and parses the file at a device path. On failure the previous tree is gone too and
    // rbGetRootElement gives the null node.
    Result createDocument(std::u16string_view devicePath);
    // Parses text that was already decoded (tests, tools, fuzzing).
    Result createDocumentFromText(std::u16string_view text);

    // The last error's text; parse errors name the line and position (both from 1).
    const std::u16string& rbGetMsgErrUNICODE() const { return error_; }
    CdomNode rbGetRootElement() const;
    int getStatusCode() const { return status_; }

    // Line and column (from 1, in characters) of a node of the current tree, for diagnostics.
    struct Location {
        int line = 0;
        int column = 0;
    };
    Location locate(const CdomNode& node) const;
    Location locateOffset(long long utf8Offset) const;
    // Where the last parse error was found (0, 0 when there is none or the file was unreadable).
    Location errorLocation() const { return errorLocation_; }

private:
    Result Fail(int status, std::u16string message, Result result);

    std::unique_ptr<pugi::xml_document> document_;
    std::string utf8_;  // the parsed text, kept to turn node offsets into lines and columns
    // Where each block of utf8_ starts (line, column), made at the first locate after a parse, so
    // that a checker reporting every one of many elements costs a block per report, not a file.
    mutable std::vector<Location> blockStarts_;
    std::u16string error_;
    Location errorLocation_;
    int status_ = kStatusNoDocument;
};
