/* Result codes of the application layer and the driver, with their operator texts. */
#ifndef PON_CORE_EPONDEVERROR_H
#define PON_CORE_EPONDEVERROR_H

#include <stdint.h>

#include "core/eponDevCodes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 is success; 1-125 each name one failure. Never combined. */
typedef uint32_t app_return_code;

/* The codes by name; an app_return_code holds one of them. */
#define APP_RETURN_CODE_ENUM(num, name, text) name = num,
enum app_code_name { APP_RETURN_CODES(APP_RETURN_CODE_ENUM) };
#undef APP_RETURN_CODE_ENUM

#define APP_RETURN_CODE_COUNT 126

extern const char *const errorMsg[APP_RETURN_CODE_COUNT];

/* The code's text (constant, not to be freed); "Unknown return code" for any code above 125. */
const char *gax_gpon_errorcode_print(app_return_code code);

/* Non-zero when text (trailing blanks and line ends aside) is the text of a code that refuses
 * the command: any code but 0, 8 (already so) and 124 (kept until the ONU is online). */
int gax_gpon_errortext_refuses(const char *text);

#ifdef __cplusplus
}
#endif

#endif
