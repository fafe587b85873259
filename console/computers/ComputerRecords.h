// Reading one kind of record (operations, schedules) of every computer for a grouped
// view, computer by computer in ascending name order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "complist/ComputerList.h"
#include "console/computers/ComputerNames.h"

// The enumeration of one kind of record through the list: begin opens one
// computer's, first and next fill a record, end closes it.
template <class Record> struct RecordEnumeration {
    std::function<HRESULT(const char* computer, long* handle)> begin;
    HRESULT (IComputerList::*first)(long handle, Record* record);
    HRESULT (IComputerList::*next)(long handle, Record* record);
    HRESULT (IComputerList::*end)(long handle);
};

// A computer without records gets the placeholder row. The first failure to list
// the computers or to begin one of them ends the reading and is answered: a store
// that fails one read makes the next wait as long and fail the same way, so the
// rows read up to there are all there is.
template <class Record, class Row>
HRESULT LoadComputerRecords(IComputerList& list, const RecordEnumeration<Record>& records, std::vector<Row>& rows,
                            const std::function<Row(const std::string&)>& placeholder,
                            const std::function<Row(const std::string&, const Record&)>& copy)
{
    std::vector<std::string> names;
    const HRESULT listed = SortedComputerNames(list, names);
    if (FAILED(listed))
        return listed;
    for (const std::string& name : names) {
        long handle = 0;
        const HRESULT begun = records.begin(name.c_str(), &handle);
        if (FAILED(begun))
            return begun;
        Record record{};
        HRESULT hr = (list.*records.first)(handle, &record);
        if (FAILED(hr))
            rows.push_back(placeholder(name));
        for (; SUCCEEDED(hr); hr = (list.*records.next)(handle, &record))
            rows.push_back(copy(name, record));
        (list.*records.end)(handle);
    }
    return S_OK;
}
