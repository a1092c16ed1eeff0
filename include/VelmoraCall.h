/* Calling convention and export marker shared by the kit's public headers.
 *
 * On 32-bit Windows every export is __stdcall and is exported under its
 * plain name (the libraries' .def files), so C, Delphi and .NET callers
 * bind them by name. Elsewhere the default C convention is used. */
#ifndef VELMORA_CALL_H
#define VELMORA_CALL_H

#if defined(_WIN32)
#define VELMORA_CALL __stdcall
#define VELMORA_EXPORT
#else
#define VELMORA_CALL
#define VELMORA_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define VELMORA_EXTERN_C extern "C"
#else
#define VELMORA_EXTERN_C
#endif

#define VELMORA_API VELMORA_EXTERN_C VELMORA_EXPORT

#endif
