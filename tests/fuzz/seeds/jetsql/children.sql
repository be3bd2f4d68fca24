select name1, birth_year, name_id, name2, surname, nickname,
father_id, mother_id, sex, Pr_Foto, Pr_AddInfo, Birth_Year, Death_Year,
NoChildren, PrD
from names01
where (father_id = :Father) or (mother_id = :Mother)