/*
 * Reads a skin file, decodes it, converts it to UTF-8 and parses it with pugixml into a tree the
 * object owns. Every failure goes through Fail, which drops the tree and records a status and a
 * message. The UTF-8 text is kept after the parse so that locateOffset can turn node byte offsets
 * into lines and columns. It does this through a table of block-start locations, built on the
 * first lookup after each parse and cleared by the next parse.
 */
#include "skinfile/xml/CdomImplementation.h"

#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "skinfile/SkinText.h"

namespace {

// Returns true only when the whole file was read into bytes. tooLarge is set when the size needs
// the high DWORD or exceeds kMaxFileBytes. Once the file is open, the handle is closed on every
// path.
bool ReadFileBytes(std::u16string_view devicePath, std::vector<unsigned char>& bytes, bool& tooLarge) {
    tooLarge = false;
    const std::u16string path(devicePath);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) {
        return false;
    }
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    // GetFileSize returns INVALID_FILE_SIZE both on error and for a real size of that value;
    // GetLastError tells the two apart.
    bool ok = size != INVALID_FILE_SIZE || GetLastError() == ERROR_SUCCESS;
    if (ok && (high != 0 || size > CdomImplementation::kMaxFileBytes)) {
        tooLarge = true;
        ok = false;
    }
    if (ok) {
        bytes.resize(size);
        DWORD got = 0;
        // A zero-byte file skips ReadFile and counts as read, so its empty text goes on to the
        // parser.
        ok = size == 0 || (ReadFile(file, bytes.data(), size, &got, nullptr) && got == size);
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

CdomImplementation::CdomImplementation() = default;
CdomImplementation::~CdomImplementation() = default;

CdomImplementation::Result CdomImplementation::Fail(int status, std::u16string message, Result result) {
    document_.reset();
    status_ = status;
    error_ = std::move(message);
    errorLocation_ = {};
    return result;
}

CdomImplementation::Result CdomImplementation::createDocument(std::u16string_view devicePath) {
    std::vector<unsigned char> bytes;
    bool tooLarge = false;
    if (!ReadFileBytes(devicePath, bytes, tooLarge)) {
        // Clearing the kept text makes a later locate answer (1,1) instead of a position in the
        // previous file's text.
        utf8_.clear();
        blockStarts_.clear();
        return Fail(kStatusFileError,
                    (tooLarge ? u"The file is too large to be a skin: " : u"Cannot open the file ") +
                        std::u16string(devicePath),
                    Result::ParseError);
    }
    return createDocumentFromText(DecodeSkinText(bytes.data(), bytes.size()));
}

CdomImplementation::Result CdomImplementation::createDocumentFromText(std::u16string_view text) {
    // The old tree goes first, so nodes taken from it are invalid from here on, whatever the parse
    // result.
    document_.reset();
    utf8_ = text::Utf16ToUtf8(text);
    // The block table describes the old text, so it must be rebuilt against the new utf8_.
    blockStarts_.clear();
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result parsed =
        document->load_buffer(utf8_.data(), utf8_.size(), pugi::parse_default, pugi::encoding_utf8);
    // Out of memory is reported as OtherFailure and leaves errorLocation_ at (0,0).
    if (parsed.status == pugi::status_out_of_memory) {
        return Fail(kStatusOutOfMemory, u"Out of memory while reading the skin.", Result::OtherFailure);
    }
    if (!parsed) {
        // The location is worked out before Fail runs; Fail leaves utf8_ and blockStarts_
        // untouched.
        const Location at = locateOffset(parsed.offset);
        const Result r = Fail(kStatusParseError,
                              u"XML error: " + text::Utf8ToUtf16(parsed.description()) + u" at line " +
                                  text::FormatInt(at.line) + u", position " + text::FormatInt(at.column),
                              Result::ParseError);
        // Fail resets errorLocation_, so the location can only be stored after it.
        errorLocation_ = at;
        return r;
    }
    document_ = std::move(document);
    status_ = kStatusOk;
    error_.clear();
    errorLocation_ = {};
    return Result::Ok;
}

CdomNode CdomImplementation::rbGetRootElement() const {
    if (!document_) {
        return {};
    }
    pugi::xml_node root = document_->document_element();
    // Converts an empty pugixml root into the null node.
    return root ? CdomNode(root) : CdomNode();
}

CdomImplementation::Location CdomImplementation::locate(const CdomNode& node) const {
    return locateOffset(node.sourceOffset());
}

namespace {

// Each table entry covers this many UTF-8 bytes. A lookup therefore advances over fewer than 1024
// bytes.
constexpr std::size_t kLocateBlock = 1024;

// Moves `at` over the bytes [from, to) of text: lines at line feeds, columns in characters.
void Advance(const std::string& text, std::size_t from, std::size_t to, CdomImplementation::Location& at) {
    // Columns count UTF-8 lead bytes. For example, "é" (C3 A9) advances the column by one.
    for (std::size_t i = from; i < to; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((c & 0xC0) != 0x80) {  // count characters, not continuation bytes
            ++at.column;
        }
    }
}

}  // namespace

// A negative offset, such as an attribute node's -1, gives (0,0). Entry k of the table is the
// location at byte k*1024. For 2500 bytes, the entries sit at 0, 1024 and 2048, and offset 2100
// starts from entry 2 and walks 52 bytes.
CdomImplementation::Location CdomImplementation::locateOffset(long long offset) const {
    if (offset < 0) {
        return {};
    }
    if (blockStarts_.empty()) {
        Location at{1, 1};
        for (std::size_t start = 0;; start += kLocateBlock) {
            blockStarts_.push_back(at);
            if (start + kLocateBlock > utf8_.size()) break;
            Advance(utf8_, start, start + kLocateBlock, at);
        }
    }
    // Offsets past the text are clamped to its end. With an empty text, any lookup therefore gives
    // (1,1).
    const std::size_t end = std::min<std::size_t>(std::size_t(offset), utf8_.size());
    const std::size_t block = std::min(end / kLocateBlock, blockStarts_.size() - 1);
    Location at = blockStarts_[block];
    Advance(utf8_, block * kLocateBlock, end, at);
    return at;
}
