# The core's tests that run on every system; each system's build adds its own beside them.
set(portable_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/card_credit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/card_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/card_image_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/card_views_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/claim_limit_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/credit_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/error_message_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_levels_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_settle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/offered_ports_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/port_advice_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/port_assessment_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/read_cycle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/serial_lines_port_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/simulated_card_test.cpp
)
