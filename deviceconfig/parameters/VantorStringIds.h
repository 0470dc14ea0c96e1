#pragma once
// The parameter page's, image's and transfer's messages in the string table:
// one list, so that a number is written once.
#include "WinTypes.h"

constexpr UINT IDS_RESET_QUESTION = 336;
constexpr UINT IDS_INVALID_VERSION = 404;
constexpr UINT IDS_CONNECT_FIRST = 405;
constexpr UINT IDS_WRITE_AFTER_CHANGES = 406;
constexpr UINT IDS_READING = 407;
constexpr UINT IDS_WRITING = 408;
constexpr UINT IDS_ERROR = 409;
constexpr UINT IDS_UNKNOWN_CONTROLLER = 413;
constexpr UINT IDS_REFERENCE_VOLTAGE = 414;
constexpr UINT IDS_WRONG_CHECKSUM = 415;
constexpr UINT IDS_DIL_NOTE = 416;
constexpr UINT IDS_DATA_ERRORS = 418;
constexpr UINT IDS_COMM_ERROR = 420;
constexpr UINT IDS_START_POWER_QUESTION = 421;
// A failed write: what was not written (a document's, with its title as
// %1, or the page's), and the cause when no port is open.
constexpr UINT IDS_DOCUMENT_NOT_WRITTEN = 422;
constexpr UINT IDS_PAGE_NOT_WRITTEN = 423;
constexpr UINT IDS_PORT_NOT_OPEN = 424;
// The maker's page of parameter files.
constexpr UINT IDS_PARAMETER_PAGE = 1075;
