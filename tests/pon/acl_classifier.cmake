# Classifier programming of ACL bindings against the recording chip of the switch-service tests
# (the real request family and index lists; the adapter answers "Not support").
pon_test(pon_acl_classifier_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/acl_classifier_test.cpp
                 ${PROJECT_SOURCE_DIR}/tests/sdk/api/ess_fake_chip.cpp
                 ${PROJECT_SOURCE_DIR}/pon/aclClassifier.cpp ${PROJECT_SOURCE_DIR}/pon/aclTable.cpp
         DEPS sdk_api sdk_runtime)
