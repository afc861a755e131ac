#pragma once

// The token kinds of the C# scanner. Kinds 1 to 255 are single characters
// (the kind is the character's code); the named kinds follow. The numbers
// reach scripts through token attributes, so they never change.
inline constexpr int t_end_of_text = 0;
inline constexpr int t_error = 256; // the listener asked to stop
inline constexpr int t_abstract = 257;
inline constexpr int t_as = 258;
inline constexpr int t_arglist = 259;
inline constexpr int t_base = 260;
inline constexpr int t_break = 261;
inline constexpr int t_case = 262;
inline constexpr int t_catch = 263;
inline constexpr int t_checked = 264;
inline constexpr int t_class = 265;
inline constexpr int t_const = 266;
inline constexpr int t_continue = 267;
inline constexpr int t_default = 268;
inline constexpr int t_delegate = 269;
inline constexpr int t_do = 270;
inline constexpr int t_enum = 271;
inline constexpr int t_else = 272;
inline constexpr int t_event = 273;
inline constexpr int t_explicit = 274;
inline constexpr int t_extern = 275;
inline constexpr int t_false = 276;
inline constexpr int t_finally = 277;
inline constexpr int t_fixed = 278;
inline constexpr int t_for = 279;
inline constexpr int t_foreach = 280;
inline constexpr int t_goto = 281;
inline constexpr int t_if = 282;
inline constexpr int t_in = 283;
inline constexpr int t_interface = 284;
inline constexpr int t_internal = 285;
inline constexpr int t_implicit = 286;
inline constexpr int t_is = 287;
inline constexpr int t_lock = 288; // 288
inline constexpr int t_op_assignplus = 289; // 289
inline constexpr int t_op_assignminus = 290;
inline constexpr int t_op_assignstar = 291;
inline constexpr int t_op_assigndivide = 292;
inline constexpr int t_op_assignmod = 293;
inline constexpr int t_op_assignand = 294;
inline constexpr int t_op_assignor = 295;
inline constexpr int t_op_assignoreor = 296;
inline constexpr int t_op_assignshiftleft = 297;
inline constexpr int t_op_assignshiftright = 298;
inline constexpr int t_op_dec = 299;
inline constexpr int t_op_eq = 300;
inline constexpr int t_op_land = 301;
inline constexpr int t_op_lor = 302;
inline constexpr int t_op_ne = 303;
inline constexpr int t_op_ptr = 304;
inline constexpr int t_op_shiftleft = 305;
inline constexpr int t_op_shiftright = 306;
inline constexpr int t_op_le = 307;
inline constexpr int t_op_ge = 308;
inline constexpr int t_op_inc = 309; // 309
inline constexpr int t_operator = 310; // 310
inline constexpr int t_out = 311;
inline constexpr int t_override = 312;
inline constexpr int t_namespace = 313;
inline constexpr int t_new = 314;
inline constexpr int t_null = 315;
inline constexpr int t_params = 316;
inline constexpr int t_paren_no_operator = 317; // 317: a ')' that closes a cast
inline constexpr int t_private = 318;
inline constexpr int t_protected = 319;
inline constexpr int t_public = 320;
inline constexpr int t_rank_specifier = 321; // 321: '[' and ']' with only blanks and commas between
inline constexpr int t_readonly = 322;
inline constexpr int t_ref = 323;
inline constexpr int t_return = 324;
inline constexpr int t_sealed = 325;
inline constexpr int t_sizeof = 326;
inline constexpr int t_stackalloc = 327;
inline constexpr int t_starparen = 328; // 328: '*)' or '**)', the end of a pointer cast
inline constexpr int t_starstar = 329; // 329: two '*' not followed by ')'
inline constexpr int t_static = 330;
inline constexpr int t_struct = 331;
inline constexpr int t_switch = 332;
inline constexpr int t_this = 333;
inline constexpr int t_true = 334;
inline constexpr int t_throw = 335;
inline constexpr int t_try = 336;
inline constexpr int t_typeof = 337;
inline constexpr int t_unchecked = 338;
inline constexpr int t_unsafe = 339;
inline constexpr int t_using = 340;
inline constexpr int t_virtual = 341;
inline constexpr int t_while = 342; // 342
inline constexpr int t_identifier = 343;
inline constexpr int t_character_literal = 344;
inline constexpr int t_integer_literal = 345;
inline constexpr int t_real_literal = 346;
inline constexpr int t_string_literal = 347; // 347
// Operators of later C# versions.
inline constexpr int t_op_lambda = 348; // "=>"
inline constexpr int t_op_coalesce = 349; // "??"
inline constexpr int t_op_assigncoalesce = 350; // "??="

static_assert(t_lock == 288 && t_op_inc == 309 && t_paren_no_operator == 317 && t_rank_specifier == 321);
static_assert(t_starparen == 328 && t_while == 342 && t_string_literal == 347);
