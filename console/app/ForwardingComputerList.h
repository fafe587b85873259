// A computer list that hands every call on to another one, running BeforeCall
// first: the console puts the wait cursor there (WaitingComputerList.h), and a test
// overrides the calls whose answers it needs to change.
#pragma once

#include "complist/ComputerList.h"

// Every override calls BeforeCall once and then passes its arguments and the inner result through
// unchanged.
class ForwardingComputerList : public IComputerList {
public:
    // Only a reference is kept, so inner must outlive this object.
    explicit ForwardingComputerList(IComputerList& inner) : m_inner(inner) {}
    // Copying is disallowed; a derived list is used only through the one object built over inner.
    ForwardingComputerList(const ForwardingComputerList&) = delete;
    ForwardingComputerList& operator=(const ForwardingComputerList&) = delete;

    // BeforeCall runs even for a call that then fails inside the inner list.
    HRESULT Open(const char* fileName) override
    {
        BeforeCall();
        return m_inner.Open(fileName);
    }
    HRESULT CopyDatabase(const char* fileName) override
    {
        BeforeCall();
        return m_inner.CopyDatabase(fileName);
    }
    HRESULT SetSchemaItem(const SchemaItem* item, long* schemaId) override
    {
        BeforeCall();
        return m_inner.SetSchemaItem(item, schemaId);
    }
    HRESULT GetSchemaItem(long schemaId, SchemaItem* item) override
    {
        BeforeCall();
        return m_inner.GetSchemaItem(schemaId, item);
    }
    HRESULT DeleteSchemaItem(long schemaId) override
    {
        BeforeCall();
        return m_inner.DeleteSchemaItem(schemaId);
    }
    // Enumerations take one forwarded call per step. Walking n schema items with Begin, First,
    // Next and End therefore runs BeforeCall n + 2 times: once each for Begin and End and once for
    // every item fetched.
    HRESULT BeginSchemaItems(long* handle) override
    {
        BeforeCall();
        return m_inner.BeginSchemaItems(handle);
    }
    HRESULT FirstSchemaItem(long handle, SchemaItem* item) override
    {
        BeforeCall();
        return m_inner.FirstSchemaItem(handle, item);
    }
    HRESULT NextSchemaItem(long handle, SchemaItem* item) override
    {
        BeforeCall();
        return m_inner.NextSchemaItem(handle, item);
    }
    HRESULT EndSchemaItems(long handle) override
    {
        BeforeCall();
        return m_inner.EndSchemaItems(handle);
    }
    // The buffer comes from the inner list. Because FreeSchemaItemList also forwards to that same
    // inner list, the buffer goes back to the object that produced it.
    HRESULT GetSchemaItemList(BYTE** buffer, long* size) override
    {
        BeforeCall();
        return m_inner.GetSchemaItemList(buffer, size);
    }
    // Release calls also run BeforeCall first, so a derived hook runs on frees too.
    HRESULT FreeSchemaItemList(BYTE* buffer) override
    {
        BeforeCall();
        return m_inner.FreeSchemaItemList(buffer);
    }
    HRESULT AddComputer(const char* name) override
    {
        BeforeCall();
        return m_inner.AddComputer(name);
    }
    HRESULT DeleteComputer(const char* name) override
    {
        BeforeCall();
        return m_inner.DeleteComputer(name);
    }
    HRESULT BeginComputers(long* handle) override
    {
        BeforeCall();
        return m_inner.BeginComputers(handle);
    }
    // buffer and size go to the inner list untouched; this layer neither checks nor terminates the
    // text.
    HRESULT FirstComputer(long handle, char* buffer, long size) override
    {
        BeforeCall();
        return m_inner.FirstComputer(handle, buffer, size);
    }
    HRESULT NextComputer(long handle, char* buffer, long size) override
    {
        BeforeCall();
        return m_inner.NextComputer(handle, buffer, size);
    }
    HRESULT EndComputers(long handle) override
    {
        BeforeCall();
        return m_inner.EndComputers(handle);
    }
    HRESULT GetComputerList(BYTE** buffer, long* size) override
    {
        BeforeCall();
        return m_inner.GetComputerList(buffer, size);
    }
    HRESULT FreeComputerList(BYTE* buffer) override
    {
        BeforeCall();
        return m_inner.FreeComputerList(buffer);
    }
    // The data pointer and size are handed on as they are, with no copy made here.
    HRESULT SetSysInfo(const char* name, long appId, long id, const BYTE* data, long size) override
    {
        BeforeCall();
        return m_inner.SetSysInfo(name, appId, id, data, size);
    }
    HRESULT GetSysInfo(const char* name, long appId, long id, BYTE** data, long* size) override
    {
        BeforeCall();
        return m_inner.GetSysInfo(name, appId, id, data, size);
    }
    HRESULT FreeSysInfo(BYTE* data) override
    {
        BeforeCall();
        return m_inner.FreeSysInfo(data);
    }
    // The same op pointer that the caller passed in reaches the inner list.
    HRESULT AddPendingOperation(const char* name, PendingOperation* op, long priority, long* opId) override
    {
        BeforeCall();
        return m_inner.AddPendingOperation(name, op, priority, opId);
    }
    HRESULT DeletePendingOperation(const char* name, long opId) override
    {
        BeforeCall();
        return m_inner.DeletePendingOperation(name, opId);
    }
    // The result value is an argument being stored, not this call's outcome; the returned HRESULT
    // is the inner call's own.
    HRESULT UpdatePendingOperation(const char* name, long opId, long status, HRESULT result,
                                   const char* remarks) override
    {
        BeforeCall();
        return m_inner.UpdatePendingOperation(name, opId, status, result, remarks);
    }
    HRESULT DeletePendingOperations(const char* name, long statusMask) override
    {
        BeforeCall();
        return m_inner.DeletePendingOperations(name, statusMask);
    }
    HRESULT GetPendingOperation(const char* name, long opId, PendingOperation** op) override
    {
        BeforeCall();
        return m_inner.GetPendingOperation(name, opId, op);
    }
    HRESULT FreePendingOperation(PendingOperation* op) override
    {
        BeforeCall();
        return m_inner.FreePendingOperation(op);
    }
    // statusMask is passed on without being interpreted by this layer.
    HRESULT BeginPendingOperations(const char* name, long statusMask, long* handle) override
    {
        BeforeCall();
        return m_inner.BeginPendingOperations(name, statusMask, handle);
    }
    HRESULT FirstPendingOperation(long handle, PendingOperation* op) override
    {
        BeforeCall();
        return m_inner.FirstPendingOperation(handle, op);
    }
    HRESULT NextPendingOperation(long handle, PendingOperation* op) override
    {
        BeforeCall();
        return m_inner.NextPendingOperation(handle, op);
    }
    HRESULT EndPendingOperations(long handle) override
    {
        BeforeCall();
        return m_inner.EndPendingOperations(handle);
    }
    HRESULT GetPendingOperationList(const char* name, long reserved, BYTE** buffer, long* size) override
    {
        BeforeCall();
        return m_inner.GetPendingOperationList(name, reserved, buffer, size);
    }
    HRESULT FreePendingOperationList(BYTE* buffer) override
    {
        BeforeCall();
        return m_inner.FreePendingOperationList(buffer);
    }
    // downId is written only by the inner list.
    HRESULT AddDowntimeSchedule(const char* name, DowntimeSchedule* schedule, long* downId) override
    {
        BeforeCall();
        return m_inner.AddDowntimeSchedule(name, schedule, downId);
    }
    HRESULT DeleteDowntimeSchedule(const char* name, long downId) override
    {
        BeforeCall();
        return m_inner.DeleteDowntimeSchedule(name, downId);
    }
    HRESULT DeleteDowntimeSchedules(const char* name) override
    {
        BeforeCall();
        return m_inner.DeleteDowntimeSchedules(name);
    }
    HRESULT GetDowntimeSchedule(const char* name, long downId, DowntimeSchedule** schedule) override
    {
        BeforeCall();
        return m_inner.GetDowntimeSchedule(name, downId, schedule);
    }
    HRESULT FreeDowntimeSchedule(DowntimeSchedule* schedule) override
    {
        BeforeCall();
        return m_inner.FreeDowntimeSchedule(schedule);
    }
    HRESULT BeginDowntimeSchedules(const char* name, long* handle) override
    {
        BeforeCall();
        return m_inner.BeginDowntimeSchedules(name, handle);
    }
    HRESULT FirstDowntimeSchedule(long handle, DowntimeSchedule* schedule) override
    {
        BeforeCall();
        return m_inner.FirstDowntimeSchedule(handle, schedule);
    }
    HRESULT NextDowntimeSchedule(long handle, DowntimeSchedule* schedule) override
    {
        BeforeCall();
        return m_inner.NextDowntimeSchedule(handle, schedule);
    }
    HRESULT EndDowntimeSchedules(long handle) override
    {
        BeforeCall();
        return m_inner.EndDowntimeSchedules(handle);
    }
    // Paired with FreeDowntimeScheduleList below, which hands the buffer back to the same inner
    // list.
    HRESULT GetDowntimeScheduleList(const char* name, BYTE** buffer, long* size) override
    {
        BeforeCall();
        return m_inner.GetDowntimeScheduleList(name, buffer, size);
    }
    // The last forwarded call. A new IComputerList method needs its own override here, or it will
    // not run BeforeCall.
    HRESULT FreeDowntimeScheduleList(BYTE* buffer) override
    {
        BeforeCall();
        return m_inner.FreeDowntimeScheduleList(buffer);
    }

protected:
    // Runs before each call is handed on.
    virtual void BeforeCall() {}

    // Protected, so a derived test list can call the inner list directly and skip its own
    // BeforeCall.
    IComputerList& m_inner;
};
