// The OpenAPI text (openapi.h), one JSON document; the tests read it back
// and check that it describes every route the bridge serves.
#include "api/openapi.h"

namespace bridge {
namespace {

// Serves a fixed API description in which only the port is decided at run time. The whole document
// is a constant JSON text that carries this marker where the port belongs, and OpenApiText copies
// the text, finds the marker and puts the decimal port in its place. No state is kept between
// calls, so the order of calls does not matter. The marker must be spelled the same here and in
// the server URL, or the search finds nothing and the marker stays in the answer. Its double
// braces keep it apart from path templates such as {id}.
constexpr char kPortPlaceholder[] = "{{PORT}}";

// The json delimiter is needed: descriptions such as "bad JSON (400)" contain a parenthesis
// followed by a quote, which would end a plain raw string early. Nothing generates this text from
// the routes, so a change to them must be repeated here by hand. For example, the threshold's
// range 0-255, its default 80 and additionalProperties false mirror ParseScanRequest and
// kDefaultThreshold, and the id pattern of 32 lower-case hex digits mirrors the picture routes.
// Explanations must go into description members, because JSON has no comments, and each $ref must
// name an entry that exists under components.
constexpr char kOpenApi[] = R"json({
  "openapi": "3.0.3",
  "info": {
    "title": "velmora-bridge",
    "version": "1.0.0",
    "description": "Local HTTP bridge to the MRK-4400 card unit. Listens on loopback only. Every POST and DELETE needs the bridge's token in the X-Velmora-Token header (the token file in the per-user runtime folder, printed at start). Cross-origin requests are served only to origins given with --allow-origin."
  },
  "servers": [{"url": "http://127.0.0.1:{{PORT}}"}],
  "components": {
    "securitySchemes": {
      "token": {"type": "apiKey", "in": "header", "name": "X-Velmora-Token"}
    },
    "schemas": {
      "Error": {
        "type": "object",
        "required": ["error"],
        "properties": {
          "error": {"type": "string", "description": "host-not-allowed, origin-not-allowed, token-missing, token-wrong, body-too-large, body-not-json, bad-body, busy, port-closed, not-found, no-such-picture, method-not-allowed, or a last-error code"},
          "reason": {"type": "string"},
          "busy": {"type": "string", "nullable": true},
          "lastError": {"$ref": "#/components/schemas/LastError"}
        }
      },
      "LastError": {
        "type": "object",
        "required": ["code", "text"],
        "properties": {
          "code": {"type": "string", "description": "what failed; why is in deviceError", "enum": ["none", "library-missing", "port-open-failed", "port-close-failed", "port-closed", "status-query-failed", "unit-not-idle", "scan-failed", "picture-unreadable"]},
          "text": {"type": "string"},
          "call": {"type": "string", "description": "the device library export that failed"},
          "result": {"type": "integer", "description": "what that export returned"},
          "state": {"type": "integer", "description": "the unit's state code when it was read for the error"},
          "deviceError": {"$ref": "#/components/schemas/DeviceError"}
        }
      },
      "DeviceError": {
        "type": "object",
        "description": "the device library's own reason for the failed call (VelmoraGetLastError), read right after it; absent with a VelmoraDll that does not tell one",
        "required": ["code", "name", "text"],
        "properties": {
          "code": {"type": "integer", "description": "the VelmoraError code (include/VelmoraDll.h); its values never change"},
          "name": {"type": "string", "description": "the code's stable name; unknown for a code newer than this bridge", "enum": ["none", "no-unit", "unit-busy", "image-library-missing", "image-library-export", "port-not-open", "not-idle", "not-ready", "transfer-failed", "reply-size", "short-data", "out-of-memory", "no-card", "result-too-large", "file-not-written", "timed-out", "bad-argument", "pipe-not-opened", "close-failed", "scaling-failed", "internal", "unknown"]},
          "text": {"type": "string", "description": "the library's line of English text: the names and numbers involved"}
        }
      },
      "DeviceStatus": {
        "type": "object",
        "required": ["state", "stateText", "flags"],
        "properties": {
          "state": {"type": "integer", "minimum": 0, "maximum": 255},
          "stateText": {"type": "string"},
          "flags": {
            "type": "object",
            "properties": {
              "headRaised": {"type": "boolean"}, "coverRaised": {"type": "boolean"},
              "checksumError": {"type": "boolean"}, "headOverheated": {"type": "boolean"},
              "paperOut": {"type": "boolean"}, "ribbonOut": {"type": "boolean"}, "cardJam": {"type": "boolean"}
            }
          }
        }
      },
      "Status": {
        "type": "object",
        "properties": {
          "libraryBound": {"type": "boolean"},
          "portOpen": {"type": "boolean"},
          "busy": {"type": "string", "nullable": true, "enum": ["open", "close", "scan", null]},
          "status": {"allOf": [{"$ref": "#/components/schemas/DeviceStatus"}], "nullable": true},
          "lastError": {"$ref": "#/components/schemas/LastError"},
          "pictures": {"type": "object", "properties": {"count": {"type": "integer"}, "lifetimeSeconds": {"type": "integer"}}},
          "lastEventId": {"type": "integer"}
        }
      },
      "Port": {"type": "object", "properties": {"portOpen": {"type": "boolean"}}},
      "ScanOptions": {
        "type": "object",
        "additionalProperties": false,
        "properties": {"threshold": {"type": "integer", "minimum": 0, "maximum": 255, "default": 80}}
      },
      "Side": {
        "type": "object",
        "properties": {
          "side": {"type": "integer"}, "id": {"type": "string", "pattern": "^[0-9a-f]{32}$"},
          "width": {"type": "integer"}, "height": {"type": "integer"},
          "png": {"type": "string"}, "bmp": {"type": "string"}, "expiresInSeconds": {"type": "integer"}
        }
      },
      "Scan": {
        "type": "object",
        "properties": {
          "pictureMode": {"type": "integer", "description": "1: one side; 2 or 3: two sides"},
          "sides": {"type": "array", "items": {"$ref": "#/components/schemas/Side"}}
        }
      }
    },
    "responses": {
      "Refused": {"description": "refused: wrong Host (421), foreign origin or wrong token (403), no token (401), body too large (413), not JSON (415), bad JSON (400)", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Error"}}}},
      "Busy": {"description": "another command runs, the port is closed (port-closed, or deviceError port-not-open), or another program holds the unit (deviceError unit-busy)", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Error"}}}},
      "UnitFailed": {"description": "the device library reported a failure; see lastError and its deviceError. The status follows the library's reason: 502 a failure of the unit (no-unit, not-idle, not-ready, transfer-failed, reply-size, short-data, no-card, result-too-large, pipe-not-opened, close-failed, unknown, or no reason told), 503 the kit cannot work now (image-library-missing, image-library-export, out-of-memory, scaling-failed), 504 the unit did not answer in time (timed-out), 500 the bridge's own failure (file-not-written, bad-argument, internal)", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Error"}}}},
      "NotFound": {"description": "no such picture (never made, deleted or expired)", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Error"}}}}
    },
    "parameters": {
      "PictureId": {"name": "id", "in": "path", "required": true, "schema": {"type": "string", "pattern": "^[0-9a-f]{32}$"}}
    }
  },
  "paths": {
    "/api/v1/status": {
      "get": {"summary": "Port, unit status, running command and last error", "responses": {"200": {"description": "the status", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Status"}}}}, "421": {"$ref": "#/components/responses/Refused"}}}
    },
    "/api/v1/port/open": {
      "post": {"summary": "Open the port and start the status monitor", "security": [{"token": []}], "responses": {"200": {"description": "open", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Port"}}}}, "401": {"$ref": "#/components/responses/Refused"}, "403": {"$ref": "#/components/responses/Refused"}, "409": {"$ref": "#/components/responses/Busy"}, "500": {"$ref": "#/components/responses/UnitFailed"}, "502": {"$ref": "#/components/responses/UnitFailed"}, "503": {"$ref": "#/components/responses/UnitFailed"}, "504": {"$ref": "#/components/responses/UnitFailed"}}}
    },
    "/api/v1/port/close": {
      "post": {"summary": "Stop the monitor and close the port", "security": [{"token": []}], "responses": {"200": {"description": "closed", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Port"}}}}, "401": {"$ref": "#/components/responses/Refused"}, "403": {"$ref": "#/components/responses/Refused"}, "409": {"$ref": "#/components/responses/Busy"}, "500": {"$ref": "#/components/responses/UnitFailed"}, "502": {"$ref": "#/components/responses/UnitFailed"}, "503": {"$ref": "#/components/responses/UnitFailed"}, "504": {"$ref": "#/components/responses/UnitFailed"}}}
    },
    "/api/v1/scan": {
      "post": {
        "summary": "Read the card in the unit (one ReadPictureDataToBmp)",
        "security": [{"token": []}],
        "requestBody": {"required": false, "content": {"application/json": {"schema": {"$ref": "#/components/schemas/ScanOptions"}}}},
        "responses": {"200": {"description": "the sides read", "content": {"application/json": {"schema": {"$ref": "#/components/schemas/Scan"}}}}, "400": {"$ref": "#/components/responses/Refused"}, "401": {"$ref": "#/components/responses/Refused"}, "403": {"$ref": "#/components/responses/Refused"}, "409": {"$ref": "#/components/responses/Busy"}, "413": {"$ref": "#/components/responses/Refused"}, "415": {"$ref": "#/components/responses/Refused"}, "500": {"$ref": "#/components/responses/UnitFailed"}, "502": {"$ref": "#/components/responses/UnitFailed"}, "503": {"$ref": "#/components/responses/UnitFailed"}, "504": {"$ref": "#/components/responses/UnitFailed"}}
      }
    },
    "/api/v1/pictures/{id}.png": {
      "get": {"summary": "A side's picture as PNG", "parameters": [{"$ref": "#/components/parameters/PictureId"}], "responses": {"200": {"description": "8-bit grey PNG", "content": {"image/png": {}}}, "404": {"$ref": "#/components/responses/NotFound"}}}
    },
    "/api/v1/pictures/{id}.bmp": {
      "get": {"summary": "A side's picture as the device library wrote it", "parameters": [{"$ref": "#/components/parameters/PictureId"}], "responses": {"200": {"description": "8-bit grey BMP", "content": {"image/bmp": {}}}, "404": {"$ref": "#/components/responses/NotFound"}}}
    },
    "/api/v1/pictures/{id}": {
      "delete": {"summary": "Delete a side's picture (both files)", "security": [{"token": []}], "parameters": [{"$ref": "#/components/parameters/PictureId"}], "responses": {"204": {"description": "deleted"}, "401": {"$ref": "#/components/responses/Refused"}, "403": {"$ref": "#/components/responses/Refused"}, "404": {"$ref": "#/components/responses/NotFound"}}}
    },
    "/api/v1/events": {
      "get": {
        "summary": "Server-Sent Events: port-opened, port-closed (data.by: request, monitor, shutdown), status (a DeviceStatus), card-inserted, scan-started, scan-finished (data.ok, pictureMode, sides, or error and deviceError: the name of the library's reason), events-lost",
        "parameters": [{"name": "Last-Event-ID", "in": "header", "required": false, "schema": {"type": "integer"}}],
        "responses": {"200": {"description": "the event stream", "content": {"text/event-stream": {}}}, "503": {"description": "too many event streams"}}
      }
    },
    "/api/v1/openapi.json": {
      "get": {"summary": "This description", "responses": {"200": {"description": "OpenAPI 3", "content": {"application/json": {}}}}}
    }
  }
}
)json";

}  // namespace

std::string OpenApiText(unsigned port) {
  // The replacement works on a copy because the constant is shared by all calls and cannot be
  // modified. Each call thus starts from a text that still has its marker, and two calls with
  // different ports do not affect each other, even on different threads.
  std::string text = kOpenApi;
  // Finds the first occurrence only, which is enough while the servers entry is the one place that
  // names the port. A second marker elsewhere in the document, even in a description, would need a
  // loop here; one placed before the servers entry would take the port instead of the URL.
  const std::size_t at = text.find(kPortPlaceholder);
  // sizeof counts the array's closing zero byte, so the marker's length is 9 - 1 = 8 characters.
  // Without the subtraction the replacement would also remove the character after the marker, the
  // quote that closes the URL, and the document would no longer parse. The new text may be shorter
  // or longer than the marker: 8080 makes the document four characters shorter. The test for npos
  // matters because replace throws std::out_of_range for a position past the end.
  if (at != std::string::npos) text.replace(at, sizeof kPortPlaceholder - 1, std::to_string(port));
  // The result ends with the newline before the raw string's closing delimiter, which JSON allows
  // as white space after the value.
  return text;
}

}  // namespace bridge
