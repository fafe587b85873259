// Lists that IGroupManager fills: a doubly linked ring of plain nodes behind a
// sentinel head that the caller allocates.
//
// Every node block comes zero-filled from the process heap and every string of an
// entry comes from the process heap too, so the console and the server DLL can each
// allocate, link and free them without sharing a C runtime. The server appends
// (GroupList::Append), the caller reads in list order (begin()/end() or the raw
// links), IGroupManager::FreeList removes and frees the entries (GroupList::Clear),
// and the caller's GroupList frees the head. A list serves one call.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstring>

enum DirectoryItemKind : DWORD {
    kDirectoryComputer = 1,
    kDirectoryUser = 2,
    kDirectoryGroup = 3,
    kDirectoryContainer = 5,
};

struct GroupListEntry {
    DWORD kind; // DirectoryItemKind
    char* name; // NUL-terminated, process heap; may be null
    char* path; // directory path, NUL-terminated, process heap; may be null
};

struct GroupListNode {
    GroupListNode* next;
    GroupListNode* prev;
    GroupListEntry entry;
};

#ifndef _WIN64
static_assert(sizeof(GroupListEntry) == 12, "kind, then two string pointers");
static_assert(sizeof(GroupListNode) == 20, "next, prev, then the entry");
#endif

class GroupList {
public:
    // An allocation failure leaves the head null; valid() tells, and every
    // operation on such a list fails or does nothing.
    GroupList()
    {
        head_ = static_cast<GroupListNode*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(GroupListNode)));
        if (head_)
            head_->next = head_->prev = head_;
    }
    ~GroupList()
    {
        // FreeList is the normal way out; a list a caller forgot to hand back must
        // still not leak.
        Clear();
        if (head_)
            HeapFree(GetProcessHeap(), 0, head_);
    }
    GroupList(const GroupList&) = delete;
    GroupList& operator=(const GroupList&) = delete;

    bool valid() const { return head_ != nullptr; }
    GroupListNode* head() const { return head_; }
    bool empty() const { return !head_ || head_->next == head_; }
    std::size_t size() const
    {
        std::size_t n = 0;
        for (auto it = begin(); it != end(); ++it)
            ++n;
        return n;
    }

    // Appends a copy of the texts (null texts stay null). False when the heap is out.
    bool Append(DWORD kind, const char* name, const char* path)
    {
        if (!head_)
            return false;
        auto* node = static_cast<GroupListNode*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(GroupListNode)));
        if (!node)
            return false;
        node->entry.kind = kind;
        if ((name && !(node->entry.name = HeapString(name))) || (path && !(node->entry.path = HeapString(path)))) {
            FreeNode(node);
            return false;
        }
        node->prev = head_->prev;
        node->next = head_;
        head_->prev->next = node;
        head_->prev = node;
        return true;
    }

    // Unlinks and frees every entry; the head stays.
    void Clear()
    {
        if (!head_)
            return;
        GroupListNode* node = head_->next;
        while (node && node != head_) {
            GroupListNode* next = node->next;
            FreeNode(node);
            node = next;
        }
        head_->next = head_->prev = head_;
    }

    class Iterator {
    public:
        explicit Iterator(GroupListNode* n) : node_(n) {}
        const GroupListEntry& operator*() const { return node_->entry; }
        const GroupListEntry* operator->() const { return &node_->entry; }
        Iterator& operator++()
        {
            node_ = node_->next;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return node_ != o.node_; }
        bool operator==(const Iterator& o) const { return node_ == o.node_; }

    private:
        GroupListNode* node_;
    };
    Iterator begin() const { return Iterator(head_ ? head_->next : nullptr); }
    Iterator end() const { return Iterator(head_); }

private:
    static char* HeapString(const char* text)
    {
        const std::size_t n = std::strlen(text) + 1;
        auto* copy = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, n));
        if (copy)
            std::memcpy(copy, text, n);
        return copy;
    }
    static void FreeNode(GroupListNode* node)
    {
        if (node->entry.name)
            HeapFree(GetProcessHeap(), 0, node->entry.name);
        if (node->entry.path)
            HeapFree(GetProcessHeap(), 0, node->entry.path);
        HeapFree(GetProcessHeap(), 0, node);
    }

    GroupListNode* head_ = nullptr;
};
