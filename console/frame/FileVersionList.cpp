/*
 * Keeps the rows of an owner-data list view and answers its notifications. Append moves rows in
 * and only resets the item count. GetDispInfo copies one cell's text into the list's buffer, and
 * ODFindItem runs a case-blind name search over the kept rows. The ANSI and UTF-16 forms of each
 * notification share one template, with conversions through the ANSI code page.
 */
#include "console/frame/FileVersionList.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// The file names are ANSI; a list that asks in UTF-16 gets them converted, cut to its
// buffer.
void CopyText(const char* text, char* buffer, int size)
{
    if (buffer != nullptr && size > 0)
        lstrcpynA(buffer, text, size);
}

void CopyText(const char* text, wchar_t* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    // With -1 the length counts the NUL. When conversion fails it is 0, the string keeps its
    // single NUL, and the list gets an empty text.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 1)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    lstrcpynW(buffer, wide.c_str(), size);
}

std::string Narrow(const char* text)
{
    return text != nullptr ? text : "";
}

std::string Narrow(const wchar_t* text)
{
    if (text == nullptr)
        return {};
    const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(std::max(length, 1)), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    // The length counted the NUL, so the string is trimmed back to the text before it.
    narrow.resize(std::strlen(narrow.c_str()));
    return narrow;
}

} // namespace

void FileVersionList::Attach(HWND list)
{
    // Only the rows are dropped here; the list's item count is left as it stands.
    m_list.attach(list);
    m_rows.clear();
}

void FileVersionList::Clear()
{
    // The count goes first: the list never asks for a row that is no longer kept.
    if (m_list.handle() != nullptr)
        m_list.deleteAllItems();
    m_rows.clear();
}

void FileVersionList::Append(std::vector<FileVersionRow> rows)
{
    if (rows.empty())
        return;
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    // The rows already shown keep their place and their drawing; only the scroll bar
    // and any row that came into view are drawn again.
    m_list.setItemCount(m_rows.size(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

const char* FileVersionList::CellText(int row, int column) const
{
    // Rows out of range and unknown columns give null, which AnswerCell shows as an empty cell.
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return nullptr;
    const FileVersionRow& cells = m_rows[static_cast<size_t>(row)];
    switch (column) {
    case 0:
        return cells.name.c_str();
    case 1:
        return cells.stamp.c_str();
    case 2:
        return cells.version.c_str();
    default:
        return nullptr;
    }
}

int FileVersionList::FindName(const std::string& text, int start, bool partial, bool wrap) const
{
    const int count = static_cast<int>(m_rows.size());
    if (count == 0)
        return -1;
    // Example: with five rows and wrap, start 3 visits 3 to 7, that is rows 3, 4, 0, 1, 2; without
    // wrap it visits only 3 and 4. A start at or past the end without wrap finds nothing.
    start = std::clamp(start, 0, count);
    const int last = wrap ? start + count : count;
    for (int at = start; at < last; ++at) {
        const std::string& name = m_rows[static_cast<size_t>(at % count)].name;
        if (partial && name.size() < text.size())
            continue;
        // Partial compares only the first text.size() characters of both strings; -1 compares the
        // whole NUL-ended strings.
        const int length = partial ? static_cast<int>(text.size()) : -1;
        if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name.c_str(), length, text.c_str(), length) ==
            CSTR_EQUAL)
            return at % count;
    }
    return -1;
}

template <class DispInfo> void FileVersionList::AnswerCell(DispInfo& info) const
{
    if ((info.item.mask & LVIF_TEXT) == 0)
        return;
    const char* text = CellText(info.item.iItem, info.item.iSubItem);
    CopyText(text != nullptr ? text : "", info.item.pszText, info.item.cchTextMax);
}

template <class FindItem> LRESULT FileVersionList::AnswerFind(const FindItem& find) const
{
    // A partial search is a search by text too.
    const UINT flags = find.lvfi.flags;
    // A request with neither flag, such as a search by lParam, gets -1, which tells the list that
    // no row matched.
    if ((flags & (LVFI_STRING | LVFI_PARTIAL)) == 0)
        return -1;
    return FindName(Narrow(find.lvfi.psz), find.iStart, (flags & LVFI_PARTIAL) != 0, (flags & LVFI_WRAP) != 0);
}

bool FileVersionList::OnNotify(NMHDR* header, LRESULT& result) const
{
    // A list that was never attached has a null handle, and the null check keeps a notification
    // with a null sender from being claimed.
    if (header->hwndFrom == nullptr || header->hwndFrom != m_list.handle())
        return false;
    switch (header->code) {
    case LVN_GETDISPINFOA:
        AnswerCell(*reinterpret_cast<NMLVDISPINFOA*>(header));
        result = 0;
        return true;
    case LVN_GETDISPINFOW:
        AnswerCell(*reinterpret_cast<NMLVDISPINFOW*>(header));
        result = 0;
        return true;
    case LVN_ODFINDITEMA:
        result = AnswerFind(*reinterpret_cast<const NMLVFINDITEMA*>(header));
        return true;
    case LVN_ODFINDITEMW:
        result = AnswerFind(*reinterpret_cast<const NMLVFINDITEMW*>(header));
        return true;
    default:
        return false;
    }
}
